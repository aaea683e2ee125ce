#!/usr/bin/env bash
# Checks that no product file includes a header of a library above its own in
# the build order: every library links only those below it, and a header
# taken from above would compile against code the library does not link (or
# would pull a higher library's state into a lower one unseen).
#
#   testing/include_order.sh <source root>
#
# The order is the list below, lowest first, with the solver's libraries
# taken from solve/library_order.txt (which the solver's CMakeLists.txt
# follows too); it follows the libraries' target_link_libraries in the
# folders' CMakeLists.txt. A folder that holds
# sources but is not in the list is an error too, so that a new folder gets
# its place here. A folder's sub-folders belong to it unless listed on their
# own. The second word of a line names the program a folder belongs to: a
# program's folders may include only their own program's headers and those of
# the shared folders (no second word), never another program's.
# Tests, fuzz targets, benchmarks and the tests' helpers are not product
# files and are not checked.
set -u
root=${1:?usage: include_order.sh <source root>}
cd "$root" || exit 2

layers=(
  "include"
  "runtime"
  "support/transforms"
  "platform"
  "support/run"
  "support/datafile"
  "support/results"
  "support/toolkit"
  "input"
  "geometry"
  "mesh mesh"
  "setup setup"
)
# The solver's libraries, in the order of the one list of them.
solve_order=solve/library_order.txt
if [[ ! -f $solve_order ]]; then
  echo "ERROR: include_order: $solve_order, the solver's library order, is missing"
  exit 2
fi
while IFS= read -r folder; do
  [[ -z $folder || $folder == \#* ]] || layers+=("solve/$folder solve")
done <"$solve_order"
layers+=(
  "solve solve"
  "fourier fourier"
  "snapshots snapshots"
  "stru stru"
)

declare -A rank program
for i in "${!layers[@]}"; do
  read -r folder prog <<<"${layers[$i]}"
  rank[$folder]=$i
  program[$folder]=${prog:-}
done

# The folders searched: the public headers and every top folder with a
# CMakeLists.txt but the benchmarks and the tests' helpers.
top=()
[[ -d include ]] && top+=(include)
for dir in */; do
  dir=${dir%/}
  [[ -f $dir/CMakeLists.txt && $dir != bench && $dir != testing ]] && top+=("$dir")
done

# The listed folder a path's directory lies in, in $found (empty when none).
folder_of() {
  local dir=${1%/*}
  [[ $1 == */* ]] || dir=""
  while [[ -n $dir && -z ${rank[$dir]+x} ]]; do
    if [[ $dir == */* ]]; then dir=${dir%/*}; else dir=""; fi
  done
  found=$dir
}

faults=0
while IFS= read -r -d '' file; do
  folder_of "$file"
  if [[ -z $found ]]; then
    echo "$file: its folder has no place in the build order of include_order.sh"
    faults=$((faults + 1))
  fi
done < <(find "${top[@]}" \( -name tests -o -name fuzz \) -prune -o \
           -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.c' -o -name '*.h' \) -print0 | sort -z)

# Every quoted include of the product files at once: file:line:text.
while IFS=: read -r file line text; do
  folder_of "$file"
  here=$found
  [[ -n $here ]] || continue
  header=${text#*\"}
  header=${header%%\"*}
  [[ $header == */* ]] || continue  # a header of the file's own folder
  folder_of "$header"
  there=$found
  [[ -n $there ]] || continue       # not a header of this project
  if ((rank[$there] > rank[$here])); then
    echo "$file:$line: includes \"$header\" of $there, above $here in the build order"
    faults=$((faults + 1))
  elif [[ -n ${program[$there]} && ${program[$there]} != "${program[$here]}" ]]; then
    echo "$file:$line: includes \"$header\" of the program folder $there from $here"
    faults=$((faults + 1))
  fi
done < <(find "${top[@]}" \( -name tests -o -name fuzz \) -prune -o \
           -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.c' -o -name '*.h' \) -print0 | sort -z |
         xargs -0 grep -n -H -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"')

if ((faults > 0)); then
  echo "ERROR: include_order: $faults include(s) or folder(s) out of the libraries' build order"
  exit 1
fi
echo "Every include follows the libraries' build order."
