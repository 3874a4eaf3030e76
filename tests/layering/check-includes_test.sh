#!/usr/bin/env bash
# scripts/check-includes.sh on a scratch tree: each case is one file holding one include, and says
# whether the check lets it through ("ok") or which rule it must name.
set -euo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/scripts" "$work/Classes/data" "$work/jni"
cp "$script" "$work/scripts/check-includes.sh"
touch "$work/Classes/data/GameDataManager.h" "$work/jni/JniHost.h"

# <file> | <include as written> | ok, or a piece of the message it must give
cases=(
  'engine/core/A.cpp|"engine/core/Node.h"|ok'
  'engine/core/A.cpp|<vector>|ok'
  'engine/core/A.cpp|<sqlite3.h>|ok'
  'engine/core/A.cpp|"data/GameDataManager.h"|the engine includes nothing of the game'
  'engine/core/A.cpp|"Classes/data/GameDataManager.h"|the engine includes nothing of the game'
  'engine/core/A.cpp|<data/GameDataManager.h>|the engine includes nothing of the game'
  'engine/core/A.cpp|"app/Program.h"|the engine includes nothing of the game'
  'engine/core/A.cpp|"JniHost.h"|the engine includes nothing of the game'
  'engine/core/A.cpp|"../../Classes/data/GameDataManager.h"|climbs out of its folder'
  'engine/core/A.cpp|<SDL.h>|belong to the backends'
  'engine/core/A.cpp|<SDL2/SDL_mixer.h>|belong to the backends'
  'engine/render/A.cpp|<GLES2/gl2.h>|belong to the backends'
  'engine/platform/A.cpp|<EGL/egl.h>|belong to the backends'
  'engine/platform/headless/A.cpp|<GL/gl.h>|belong to the backends'
  'engine/ui/A.cpp|<emscripten/html5.h>|belong to the backends'
  'engine/core/A.cpp|<jni.h>|JNI and Android headers belong to jni/'
  'engine/platform/sdl/A.cpp|<SDL.h>|ok'
  'engine/platform/gl/A.cpp|<GLES2/gl2.h>|ok'
  'engine/platform/web/A.cpp|<emscripten/html5.h>|ok'
  'engine/platform/sdl/B.cpp|<jni.h>|JNI and Android headers belong to jni/'
  'Classes/data/A.cpp|"data/GameDataManager.h"|ok'
  'Classes/data/A.cpp|"engine/core/Node.h"|ok'
  'Classes/data/A.cpp|"app/Options.h"|nothing of the programs around it'
  'Classes/data/A.cpp|"JniHost.h"|nothing of the programs around it'
  'Classes/data/A.cpp|<SDL_mixer.h>|never through SDL, GL or EGL'
  'Classes/data/A.cpp|<KHR/khrplatform.h>|never through SDL, GL or EGL'
  'Classes/data/A.cpp|"engine/platform/sdl/SdlBackend.h"|does not know which backend runs it'
  'Classes/data/A.cpp|<android/log.h>|JNI and Android headers belong to jni/'
  'Classes/data/A.cpp|"../shell/Host.h"|climbs out of its folder'
  'Classes/arena/ArenaCore.cpp|"engine/core/Trig.h"|ok'
  'Classes/arena/ArenaCore.cpp|"arena/MyContactListener.h"|ok'
  'Classes/arena/ArenaCore.cpp|<vector>|ok'
  'Classes/arena/ArenaCore.h|"engine/core/Node.h"|the arena core is plain data'
  'Classes/arena/ArenaCore.cpp|"data/GameDataManager.h"|the arena core is plain data'
  'Classes/arena/ArenaCore.cpp|"engine/render/Sprite.h"|the arena core is plain data'
  'Classes/arena/WorldLayer.cpp|"engine/render/Sprite.h"|ok'
  'app/A.cpp|<jni.h>|JNI and Android headers belong to jni/'
  'app/A.cpp|<SDL.h>|ok'
  'jni/A.cpp|<jni.h>|ok'
  'tests/jni/A.cpp|<jni.h>|ok'
  'tests/e2e/A.cpp|<SDL.h>|ok'
  'bench/A.cpp|<jni.h>|JNI and Android headers belong to jni/'
)
for i in "${!cases[@]}"; do
  IFS='|' read -r file include expect <<<"${cases[$i]}"
  mkdir -p "$work/$(dirname "$file")"
  # Every case in a file of its own: a number before the extension keeps the names apart.
  path="${file%.*}$i.${file##*.}"
  printf '#include %s\n' "$include" >"$work/$path"
  cases[$i]="$path|$include|$expect"
done
(cd "$work" && git init -q . && git add -A)

set +e
output=$(cd "$work" && bash scripts/check-includes.sh 2>&1)
status=$?
set -e
failures=0
for c in "${cases[@]}"; do
  IFS='|' read -r path include expect <<<"$c"
  line=$(grep -F "$path:1: #include $include" <<<"$output" || true)
  if [ "$expect" = ok ]; then
    [ -z "$line" ] && continue
    echo "FAIL: $path: #include $include was refused: $line"
  else
    grep -qF -- "$expect" <<<"$line" && continue
    echo "FAIL: $path: #include $include should be refused with \"$expect\"; got: ${line:-nothing}"
  fi
  failures=$((failures + 1))
done
if [ "$status" -eq 0 ]; then
  echo "FAIL: the check passed a tree with forbidden includes"
  failures=$((failures + 1))
fi
if [ "$failures" -ne 0 ]; then
  printf 'check-includes.sh said:\n%s\n' "$output"
  exit 1
fi
echo "check-includes: ${#cases[@]} cases as expected"
