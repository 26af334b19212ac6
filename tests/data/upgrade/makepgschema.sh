#!/bin/sh
# Prints the PostgreSQL schema that an earlier commit's program wrote into a new database
# (postgresSchemaSql() of that commit), for makepgfixtures.py. The commit's core/ and data/ are
# taken from the git history and built in a temporary folder with a small program that prints
# the text; nothing of today's tree is used.
#
# Usage, from the repository's root:
#   sh tests/data/upgrade/makepgschema.sh COMMIT > schema.sql
#   python3 tests/data/upgrade/makepgfixtures.py pg-v1-first.sql=schema.sql ...
# COMMIT is the commit whose program wrote the databases of that release (for a fixture of the
# last schema of a version: the last commit before the next version's step). Builds only that
# commit's core and data libraries, without optimisation.
set -eu
commit=${1:?usage: makepgschema.sh COMMIT}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/src"
git archive "$commit" cmake core data | tar -x -C "$tmp/src"

cat > "$tmp/src/printpg.cpp" <<'EOF'
#include "data/pgschema.h"

#include <cstdio>

int main()
{
    const QByteArray text = velmora::postgresSchemaSql().toUtf8();
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    return 0;
}
EOF

# Only what the schema text needs: that commit's core and data libraries.
cat > "$tmp/src/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(PrintPgSchema LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_AUTOMOC ON)
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Network)
find_package(SQLite3 REQUIRED)
include(GNUInstallDirs)
set(VELMORA_SHARE_SUBDIR "${CMAKE_INSTALL_DATAROOTDIR}/velmora")
set(VELMORA_BUILD_SHARE "${CMAKE_BINARY_DIR}/share")
include_directories(${CMAKE_SOURCE_DIR})
add_subdirectory(core)
add_subdirectory(data)
add_executable(printpg printpg.cpp)
target_link_libraries(printpg PRIVATE velmora_data)
EOF

launcher=
command -v ccache >/dev/null 2>&1 && launcher=-DCMAKE_CXX_COMPILER_LAUNCHER=ccache
cmake -S "$tmp/src" -B "$tmp/build" -G Ninja -DCMAKE_BUILD_TYPE= $launcher >/dev/null
cmake --build "$tmp/build" --target printpg -j 2 >/dev/null
"$tmp/build/printpg"
