// How a screenshot's file is named, on the desktop and in the page: at the local time it was
// taken, and numbered from 1 up to the first name not taken yet (in the pictures folder on the
// desktop; among the files the page has handed to the browser).
#pragma once

#include <string>
#include <string_view>

#include "platform/os/LocalTime.h"

namespace poplab::platform {

// "poplab-fleapop-20261223-174601-1.png"
inline std::string screenshotName(std::string_view program, const os::LocalTime& local, int n) {
  auto two = [](std::string& text, int v) {
    text += static_cast<char>('0' + v / 10 % 10);
    text += static_cast<char>('0' + v % 10);
  };
  std::string name = "poplab-";
  name += program;
  name += '-';
  name += std::to_string(local.year);
  two(name, local.month);
  two(name, local.day);
  name += '-';
  two(name, local.hour);
  two(name, local.minute);
  two(name, local.second);
  name += '-';
  name += std::to_string(n);
  return name + ".png";
}

}  // namespace poplab::platform
