#!/usr/bin/env bash
# Fails when a source includes across the layers. Arrows point down only: app/ and jni/ may use the
# game and the engine, the game (Classes/) only the engine, the engine nothing of ours but itself.
#   - engine/ includes only "engine/..." of ours: nothing of Classes/, app/ or jni/;
#   - SDL, GL, GLES, EGL and emscripten headers only in the backends: engine/platform/sdl/,
#     engine/platform/gl/ and engine/platform/web/ (and in the programs, tests and benchmarks that
#     drive those backends);
#   - Classes/ includes no SDL, GL, EGL, JNI or Android header, nothing of app/ or jni/, and no
#     backend header (engine/platform/sdl/, gl/, web/);
#   - the arena's core (Classes/arena/ArenaCore*.h/.cpp, PathTrack.h) is plain data: of ours it includes only
#     the engine's maths, random streams, tick length and log ("engine/core/Types.h", Random.h,
#     Trig.h, Transform.h, Tick.h, Log.h) and the arena's own rule headers, never a node, the
#     director, a singleton's header or anything drawn;
#   - jni.h and Android's headers only in jni/ and tests/jni/;
#   - no include in engine/, Classes/, app/ or jni/ climbs out with "..".
# The include roots of the build (tests/layering) stop most of these at compile time; this check also
# catches what a root cannot stop (a system header on every path, a relative climb) and says why.
# Prints one line per fault: file:line: the include, and the rule it breaks.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.h' '*.hpp' '*.cpp' '*.cc' '*.c' '*.inc' |
                     sort -u)
# The game's folders ("data/..." is how the game's headers are included) and the JNI glue's headers
# (included by their bare names).
game_dirs=$(find Classes -mindepth 1 -maxdepth 1 -type d -printf '%f\n' 2>/dev/null | paste -sd' ' -)
jni_headers=$(find jni -maxdepth 1 -type f \( -name '*.h' -o -name '*.hpp' \) -printf '%f\n' 2>/dev/null |
              paste -sd' ' -)

set +e
awk -v game_dirs="$game_dirs" -v jni_headers="$jni_headers" '
BEGIN {
    n = split(game_dirs, d, " ")
    for (i = 1; i <= n; ++i) game[d[i]] = 1
    n = split(jni_headers, h, " ")
    for (i = 1; i <= n; ++i) glue[h[i]] = 1
    faults = 0
}
function fault(rule) {
    printf "%s:%d: #include %s: %s\n", FILENAME, FNR, shown, rule > "/dev/stderr"
    ++faults
}
# SDL, GL, GLES, EGL (with its KHR platform header), emscripten.
function platform(name) {
    return name ~ /^(SDL2?\/|SDL[_.]|GL\/|GLES[0-9]*\/|EGL\/|KHR\/|OpenGL\/|emscripten)/
}
function jdk(name) { return name == "jni.h" || name ~ /^android\// }
function ours_outside_engine(name,    top) {
    top = name
    sub(/\/.*/, "", top)
    return name ~ /^(Classes|app|jni)\// || (name ~ /\// && top in game) || (name in glue)
}
match($0, /^[ \t]*#[ \t]*include[ \t]*[<"][^>"]+[>"]/) {
    shown = substr($0, RSTART, RLENGTH)
    sub(/^[ \t]*#[ \t]*include[ \t]*/, "", shown)
    quoted = substr(shown, 1, 1) == "\""
    name = substr(shown, 2, length(shown) - 2)
    file = FILENAME
    layered = file ~ /^(engine|Classes|app|jni)\//

    if (layered && name ~ /(^|\/)\.\.(\/|$)/)
        fault("climbs out of its folder with \"..\"; include by the path from an include root")
    if (jdk(name) && file !~ /^(jni|tests\/jni)\//)
        fault("JNI and Android headers belong to jni/ (and its tests in tests/jni/) only")

    if (file ~ /^engine\//) {
        if (ours_outside_engine(name) || (quoted && name !~ /^engine\//))
            fault("the engine includes nothing of the game, the app or the JNI glue: only \"engine/...\"")
        if (platform(name) && file !~ /^engine\/platform\/(sdl|gl|web)\//)
            fault("SDL, GL, EGL and emscripten belong to the backends in engine/platform/sdl/, gl/ and web/")
    } else if (file ~ /^Classes\//) {
        if (platform(name))
            fault("the game draws and reads input through the engine, never through SDL, GL or EGL")
        if (name ~ /^(app|jni)\// || name in glue)
            fault("the game includes nothing of the programs around it (app/, jni/)")
        if (name ~ /^engine\/platform\/(sdl|gl|web)\//)
            fault("the game does not know which backend runs it: no engine/platform/sdl/, gl/ or web/ header")
        if (file ~ /^Classes\/arena\/(ArenaCore[A-Za-z0-9]*\.(h|cpp)|PathTrack\.h)$/ && quoted &&
            name !~ /^engine\/core\/(Types|Random|Trig|Transform|Tick|Log)\.h$/ &&
            name !~ /^arena\/(ArenaCore|PathTrack|MyContactListener)\.h$/)
            fault("the arena core is plain data: no node, director, singleton or drawing header")
    }
}
END { exit faults > 0 ? 1 : 0 }
' "${files[@]}"
status=$?
set -e
if [ "$status" -ne 0 ]; then
    echo "includes: the includes above cross the layers (see scripts/check-includes.sh for the rules)" >&2
    exit 1
fi
echo "includes: ${#files[@]} files keep to the layers"
