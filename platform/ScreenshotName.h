// How a screenshot's file is named, on the desktop and in the page: at the local time it was
// taken, and numbered from 1 up to the first name not taken yet (in the pictures folder on the
// desktop; among the files the page has handed to the browser).
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace poplab::platform {

// "poplab-fleapop-20261223-174601-1.png"
inline std::string screenshotName(std::string_view program, const std::tm& local, int n) {
  auto two = [](std::string& text, int v) {
    text += static_cast<char>('0' + v / 10 % 10);
    text += static_cast<char>('0' + v % 10);
  };
  std::string name = "poplab-";
  name += program;
  name += '-';
  name += std::to_string(local.tm_year + 1900);
  two(name, local.tm_mon + 1);
  two(name, local.tm_mday);
  name += '-';
  two(name, local.tm_hour);
  two(name, local.tm_min);
  two(name, local.tm_sec);
  name += '-';
  name += std::to_string(n);
  return name + ".png";
}

}  // namespace poplab::platform
