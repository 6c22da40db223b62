// Hands the process layer an argument vector and an environment block of the
// test's own, and gives the real environment back when it goes out of scope.
#pragma once

#include <unistd.h>

#include <string>
#include <vector>

#include "platform/process.h"

namespace repoll::testing {

struct ProcessImage {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    std::vector<char*> argv;
    std::vector<char*> envp;

    ProcessImage(std::vector<std::string> args, std::vector<std::string> env)
        : arguments(std::move(args)), environment(std::move(env)) {
        argv.push_back(const_cast<char*>("repoll"));
        for (auto& a : arguments)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : environment)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        platform::startProcess(static_cast<int>(argv.size() - 1), argv.data(), envp.data());
    }
    ~ProcessImage() { platform::startProcess(0, nullptr, environ); }
    ProcessImage(const ProcessImage&) = delete;
    ProcessImage& operator=(const ProcessImage&) = delete;
};

}  // namespace repoll::testing
