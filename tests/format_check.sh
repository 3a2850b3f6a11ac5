#!/usr/bin/env bash
# The C++ sources keep the layout of .clang-format: prints the files that
# differ and fails on any.
set -u
cd "$1" || exit 2
mapfile -t files < <(git ls-files 'src/*.h' 'src/*.cpp' 'tests/*.h' 'tests/*.cpp' 'tools/*.h' 'tools/*.cpp' \
  'bench/*.h' 'bench/*.cpp' 2>/dev/null || find src tests tools bench -name '*.h' -o -name '*.cpp')
clang-format --dry-run -Werror "${files[@]}"
