// What the drawing benchmarks share: the level record with the most on its board, the process's CPU clock
// and its resident pages.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include "level/levels.hpp"

namespace wfbench {

// The record with the most on its board: open cells, and every layer, obstacle and creature placed on them.
inline int fullestRecord(const wf::levels& table) {
    int best = 1, most = -1;
    for (int n = 1; n <= table.count(); ++n) {
        const wf::LevelRecord& r = *table.at(n);
        const int cells = r.boardsize.first * r.boardsize.second - static_cast<int>(r.blackhole.size());
        const std::size_t placed = r.jelly.size() + r.ing.size() + r.twirl.size() + r.icing.size() +
                                   r.lock.size() + r.mystery.size() + r.worm.size() + r.bomb.size() +
                                   r.bear.size() + r.frozen.size() + r.key.keys.size() + r.orb.orbs.size();
        const int score = cells + static_cast<int>(placed);
        if (score > most) most = score, best = n;
    }
    return best;
}

// Process CPU time in ms, so that other work on a busy machine disturbs the figures less than wall time.
inline double cpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// The process's resident pages, its own (heap, stacks, anonymous maps) apart from those of the files it maps
// (its code and its libraries'), in MB.
struct ProcessPages {
    double anonymousMb = 0, fileMb = 0;
};
inline ProcessPages processPages() {
    ProcessPages pages;
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        const double mb = std::atof(line.c_str() + line.find(':') + 1) / 1024;
        if (line.rfind("RssAnon:", 0) == 0) pages.anonymousMb = mb;
        if (line.rfind("RssFile:", 0) == 0) pages.fileMb = mb;
    }
    return pages;
}

}  // namespace wfbench
