#pragma once

// Starts this benchmark again inside the simulated Mac with the same arguments. Returns only
// when that could not be done (1, after saying why).

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

inline int restartInsideMacSim(int argc, char** argv, const char* name) {
    std::string macsim = ZENLAR_SOURCE_DIR "/tests/macsim/macsim";
    char exe[4096] = {};
    const ssize_t len = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::vector<char*> args = {macsim.data(), const_cast<char*>("--"), len > 0 ? exe : argv[0]};
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    execv(macsim.c_str(), args.data());
    std::fprintf(stderr, "%s: cannot start the simulated Mac: ", name);
    std::perror(nullptr);
    return 1;
}
