// Headers nearly every test program includes, compiled once for the whole
// suite (gtest alone costs seconds per source in a debug build). The test
// main carries the compiled header; every test program reuses it, so a test
// source still names what it uses itself.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
