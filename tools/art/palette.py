"""The one palette every Wraithfall image is painted from.

Screens, board pieces and effects import these names instead of writing hex values of their own, so the whole
set keeps one Halloween night look. Colours are '#rrggbb' strings; the helpers mix and shade them.
"""

# Sky and panels.
MIDNIGHT = "#120a24"
PLUM = "#2b1546"
DUSK = "#4b2a7a"

# Warm light.
PUMPKIN = "#ff7a1a"
EMBER = "#ffb347"
CANDLE = "#ffe08a"

# Accents.
SLIME = "#7fdc3a"
TOXIC = "#b6ff5c"
BLOOD = "#c8102e"
BONE = "#f2ead3"

# Every piece is ringed in this, so it reads on any background.
OUTLINE = "#1c0b2e"

# Supporting tones, each derived in spirit from the roles above.
GRAPE = "#8a3fd1"  # candy b, violet
GRAPE_DEEP = "#5a1f9a"
MARSH = "#f4f1ea"  # candy d, bone white
MARSH_SHADE = "#9fb4e6"  # the blue shade on the marshmallow
CORN_YELLOW = "#ffd23f"  # candy f, top band is white, middle orange, base yellow
WOOD = "#9a5a2e"
WOOD_DARK = "#5e3217"
WOOD_LIGHT = "#c98a4e"
STONE = "#7d7891"
STONE_DARK = "#4a4560"
STONE_LIGHT = "#b3aec6"
ICE = "#cfeeff"
ICE_DEEP = "#7fbfe8"
CRYSTAL = "#6fd6ff"
PULP = "#7a2fb0"
NIGHT_BLUE = "#1f2a5c"
WHITE = "#ffffff"
BLACK = "#000000"

# The six candy kinds: (main colour, lighter, darker), keyed by the letter the game uses.
KIND_COLOURS = {
    "a": (PUMPKIN, EMBER, "#c44a00"),
    "b": (GRAPE, "#c48cff", GRAPE_DEEP),
    "c": (SLIME, TOXIC, "#3f8f1a"),
    "d": (MARSH, WHITE, MARSH_SHADE),
    "e": (BLOOD, "#ff5a6e", "#7a0618"),
    "f": (CORN_YELLOW, "#fff3b0", "#e0a000"),
}
KINDS = "abcdef"


def _rgb(colour):
    c = colour.lstrip("#")
    return int(c[0:2], 16), int(c[2:4], 16), int(c[4:6], 16)


def _hex(r, g, b):
    clamp = lambda v: max(0, min(255, int(round(v))))
    return "#%02x%02x%02x" % (clamp(r), clamp(g), clamp(b))


def mix(a, b, t):
    """Blends colour a toward colour b; t=0 gives a, t=1 gives b."""
    ra, ga, ba = _rgb(a)
    rb, gb, bb = _rgb(b)
    return _hex(ra + (rb - ra) * t, ga + (gb - ga) * t, ba + (bb - ba) * t)


def lighten(colour, t):
    """Moves a colour toward white by t (0..1)."""
    return mix(colour, WHITE, t)


def darken(colour, t):
    """Moves a colour toward the night outline by t (0..1), so shadows stay plum rather than grey."""
    return mix(colour, OUTLINE, t)


def rgb01(colour):
    """The colour as three floats in 0..1, the form the game's colour calls take."""
    return tuple(v / 255.0 for v in _rgb(colour))
