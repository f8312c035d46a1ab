#!/usr/bin/env python3
"""A player's session of the real binary, in a real window on real time, read from /proc.

The wraithfall binary runs in an X server of its own (Xvfb) at the chosen window scale, with the renderer it
picks for itself there. The script plays the finger through xdotool: it waits on the main screen, taps Play,
MEDIUM, level 1 and the objective panel's play button, and waits in the level. It samples the process every
10 ms and prints its peak resident memory (VmHWM) over the whole session and where the session was when it
was reached, its RSS on the main screen and in play, and the cores it used on each, beside the targets.

    bench/real_session.py [--binary build/src/wraithfall] [--scale 2] [--runs 1] [--seconds 5] [--shot F.png]
                          [--online]

Needs Xvfb and xdotool (apt-get install xvfb xdotool).
"""
import argparse
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

TICKS = os.sysconf("SC_CLK_TCK")
# At 2x (the default window) and at 1x: peak of the session, RSS in play.
TARGETS = {1: (42, 36), 2: (50, 40)}


def status(pid):
    fields = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, value = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                fields[key] = int(value.split()[0]) / 1024
    return fields


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        after_name = f.read().rsplit(")", 1)[1].split()
    return (int(after_name[11]) + int(after_name[12])) / TICKS


def stale(number):
    """Whether display `number`'s lock names a server no longer running (one killed before it could clean up)."""
    try:
        with open(f"/tmp/.X{number}-lock") as f:
            os.kill(int(f.read().strip()), 0)
        return False
    except ProcessLookupError:
        return True
    except (OSError, ValueError):
        return False


def start_display():
    for number in range(90, 120):
        if stale(number):
            for left in (f"/tmp/.X{number}-lock", f"/tmp/.X11-unix/X{number}"):
                try:
                    os.remove(left)
                except OSError:
                    pass
        if os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
            continue
        server = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", "1400x1100x24", "-nolisten", "tcp"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists(f"/tmp/.X11-unix/X{number}"):
                return server, f":{number}"
            time.sleep(0.05)
        server.kill()
    sys.exit("no X display could be started")


def start_web_server(folder):
    """A loopback web server over an empty folder: the network probe passes and the game's requests get 404."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
    web = subprocess.Popen([sys.executable, "-m", "http.server", str(port), "--bind", "127.0.0.1",
                            "--directory", folder], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(100):
        try:
            socket.create_connection(("127.0.0.1", port), timeout=0.1).close()
            return web, port
        except OSError:
            time.sleep(0.05)
    web.kill()
    sys.exit("no loopback web server could be started")


def session(binary, scale, stretch, shot, online):
    server, display = start_display()
    documents = tempfile.mkdtemp(prefix="wf-session-")
    env = dict(os.environ, DISPLAY=display)
    command = [binary, "--scale", str(scale), "--documents", documents]
    web = None
    if online:
        web, port = start_web_server(documents)
        command += ["--probe", f"127.0.0.1:{port}", "--server", f"http://127.0.0.1:{port}/"]
    game = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    peak = 0.0
    # Where the session was when its peak was last raised: the start-up, the main screen, or after a tap.
    phase, peak_in = "the start-up and the main screen", ""
    began = time.monotonic()

    def wait_until(moment):
        nonlocal peak, peak_in
        while time.monotonic() - began < moment:
            if game.poll() is not None:
                sys.exit(f"the game ended early (status {game.returncode})")
            high = status(game.pid).get("VmHWM", 0)
            if high > peak:
                peak, peak_in = high, phase
            time.sleep(0.01)

    def window():
        found = subprocess.run(["xdotool", "search", "--sync", "--pid", str(game.pid)], env=env,
                               capture_output=True, text=True, timeout=10).stdout.split()
        return found[-1]

    def tap(x, y):
        subprocess.run(["xdotool", "mousemove", "--window", window(), str(x * scale), str(y * scale),
                        "click", "1"], env=env, check=True, timeout=10)

    try:
        menu_from = 6.0
        wait_until(menu_from)
        cpu0 = cpu_seconds(game.pid)
        wait_until(menu_from + stretch)
        menu_cores = (cpu_seconds(game.pid) - cpu0) / stretch
        menu_rss = status(game.pid)["VmRSS"]
        at = menu_from + stretch
        for x, y, pause, then in ((160, 315, 1.2, "the mode chooser"), (160, 195, 1.5, "the level chooser"),
                                  (54, 103, 2.5, "the level's objective panel"), (160, 447, 3.0, "play")):
            tap(x, y)  # Play, MEDIUM, level 1, the objective panel's play button
            phase = then
            at += pause
            wait_until(at)
        cpu0 = cpu_seconds(game.pid)
        wait_until(at + stretch)
        play_cores = (cpu_seconds(game.pid) - cpu0) / stretch
        fields = status(game.pid)
        if shot:  # what the level looked like, to see that the taps got there
            subprocess.run(["import", "-window", window(), shot], env=env, timeout=20)
        if fields["VmHWM"] > peak:
            peak, peak_in = fields["VmHWM"], phase
        return peak, peak_in, menu_rss, fields["VmRSS"], menu_cores, play_cores
    finally:
        game.kill()
        game.wait()
        server.terminate()  # not killed: it removes its lock and socket as it ends
        server.wait()
        if web:
            web.kill()
            web.wait()
        shutil.rmtree(documents, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", default=os.path.join(os.path.dirname(__file__), "..", "build", "src",
                                                         "wraithfall"))
    parser.add_argument("--scale", type=int, default=2, choices=(1, 2, 3, 4))
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--seconds", type=float, default=5, help="length of each measured stretch")
    parser.add_argument("--shot", help="PNG of the window at the end of the last run (needs ImageMagick)")
    parser.add_argument("--online", action="store_true",
                        help="the network reachable: a loopback web server as the probe's and the maker's server, "
                             "so the game opens its HTTP library and asks for its promotions")
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is needed: apt-get install xvfb xdotool")
    peak_target, play_target = TARGETS.get(args.scale, (None, None))
    print(f"real binary in an Xvfb window at {args.scale}x, {args.seconds:g} s a stretch, "
          f"{'online (a loopback web server)' if args.online else 'offline'}")
    for run in range(1, args.runs + 1):
        peak, peak_in, menu_rss, play_rss, menu_cores, play_cores = session(
            args.binary, args.scale, args.seconds, args.shot if run == args.runs else None, args.online)
        targets = f" (targets <= {peak_target} and <= {play_target} MB)" if peak_target else ""
        print(f"  run {run}: peak RSS {peak:.1f} MB, in play {play_rss:.1f} MB{targets}; main screen "
              f"{menu_rss:.1f} MB; main screen {menu_cores:.3f} core, level {play_cores:.3f} core; "
              f"the peak reached during {peak_in}")


if __name__ == "__main__":
    main()
