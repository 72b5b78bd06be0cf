#!/usr/bin/env bash
# Fails when a file includes a header from a layer above its own. The module
# is built bottom-up (CMakeLists.txt builds the layers in the same order); an
# upward include would tie a lower layer to one that depends on it. Tests,
# benchmarks and fuzz targets sit outside the layers and may include anything.
set -euo pipefail
cd "$(dirname "$0")/.."

# The layers from the bottom up, by the directory each owns (the longest
# matching directory wins, so module/entry is its own layer above the rest of
# module/). A file may include headers of its own layer and of the layers
# listed before it, never of those after it. Of the front ends, the browser
# talks to the host only through its front-end interface and knows nothing of
# the command; the command picks the front end, so cli sits above browser.
LAYERS=(
    platform      # our stand-ins for the platform's services
    module        # module-wide pieces: export macro, module lock, instance handle
    resources     # data the module registers with the platform (string table)
    ppd           # PPD reader
    store         # PPD store: binary PPD file, cache, queries
    settings      # printer settings store
    devmode       # driver devmode, forms, conversion
    query         # device capabilities, print-job check
    ui/framework  # property sheets: instance, item packing, constraint marks
    ui/document   # the document sheet
    ui/printer    # the printer sheet (independent of the document sheet)
    module/entry  # the module entry, which starts every layer
    browser       # front end: the sheets in a browser (server and page)
    cli           # front end: the psui command, which starts the browser one
)

# Pairs of layers that sit side by side: neither includes the other.
SIDE_BY_SIDE=("ui/document ui/printer")

side_by_side() {
    local pair
    for pair in "${SIDE_BY_SIDE[@]}"; do
        [[ $pair == "$1 $2" || $pair == "$2 $1" ]] && return 0
    done
    return 1
}

# Index of the layer that owns a path, or -1 when none does.
layer_of() {
    local path=$1 best=-1 bestlen=0 i dir
    for i in "${!LAYERS[@]}"; do
        dir=${LAYERS[$i]}
        if [[ $path == "$dir"/* ]] && ((${#dir} > bestlen)); then
            best=$i
            bestlen=${#dir}
        fi
    done
    echo "$best"
}

status=0
dirs=()
for dir in "${LAYERS[@]}"; do [ -d "$dir" ] && dirs+=("$dir"); done
while IFS=: read -r file line text; do
    header=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/' <<<"$text")
    from=$(layer_of "$file")
    to=$(layer_of "$header")
    if ((from >= 0 && to >= 0)) && side_by_side "${LAYERS[$from]}" "${LAYERS[$to]}"; then
        echo "$file:$line: includes $header (layers ${LAYERS[$from]} and ${LAYERS[$to]} are independent)" >&2
        status=1
    elif ((to > from)); then
        echo "$file:$line: includes $header (layer ${LAYERS[$to]} is above ${LAYERS[$from]})" >&2
        status=1
    fi
done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "${dirs[@]}" | sort -u)
if ((status == 0)); then echo "layers: no upward includes"; fi
exit $status
