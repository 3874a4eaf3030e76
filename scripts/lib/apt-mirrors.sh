# shellcheck shell=bash
# The machine's Debian mirrors, for scripts that set up a private apt configuration: sourced, it
# defines machine_mirrors.
#
# machine_mirrors [deb-src]: every "deb" entry (and "deb-src" ones too when asked) whose suite is
# this release's (bookworm, bookworm-updates, bookworm-security, ...), from one-line .list files and
# deb822 .sources files, as sorted "URI SUITE SIGNED-BY" lines (SIGNED-BY "-" when the entry names
# no key file). Fails, saying so, when /etc/os-release names no release.
machine_mirrors() {
  local codename f types='deb'
  [ "${1:-}" = deb-src ] && types='deb|deb-src'
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  if [ -z "$codename" ]; then
    echo "no VERSION_CODENAME in /etc/os-release" >&2
    return 1
  fi
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk -v t="^($types)$" '$1 ~ t {
           key = "-"; i = 1
           if ($2 ~ /^\[/) {
             for (i = 2; i <= NF; i++) {
               if ($i ~ /^\[?signed-by=/) { key = $i; sub(/^\[?signed-by=/, "", key); sub(/\]$/, "", key) }
               if ($i ~ /\]$/) break
             }
           }
           print $(i + 1), $(i + 2), key
         }' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk -v t="(^| )($types)( |$)" 'function flush() {
           if (types ~ t && enabled != "no") {
             nu = split(uris, u, " "); ns = split(suites, s, " ")
             for (a = 1; a <= nu; a++) for (b = 1; b <= ns; b++) print u[a], s[b], (key == "" ? "-" : key)
           }
           types = uris = suites = key = enabled = ""
         }
         /^[ \t]*#/ { next }
         /^[ \t]*$/ { flush(); next }
         /^[ \t]/ { next }
         { field = tolower($1); sub(/:$/, "", field); $1 = ""; sub(/^ +/, "")
           if (field == "types") types = $0
           else if (field == "uris") uris = $0
           else if (field == "suites") suites = $0
           else if (field == "enabled") enabled = tolower($0)
           else if (field == "signed-by" && $0 ~ /^\//) key = $0 }
         END { flush() }' "$f"
  done | awk -v c="$codename" '$2 == c || index($2, c "-") == 1' | sort -u
}
