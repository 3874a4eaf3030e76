# Reads the log (stderr, --verbose) of a soak run of quorla as it is written and keeps what the soak
# reports, instead of the whole log, which runs to hundreds of megabytes in a long run:
#
#     awk -v counts=FILE -v faults=FILE -v lines=FILE [-v memory=FILE] -f scripts/lib/soak-log.awk < log
#
# counts  name=value lines: what the run reached (matches, deaths, revives, game overs, ...) and
#         "faults"; rewritten every 500 log lines and at the end, so it can be read while it runs
# faults  every line that means a fault (a failed assertion, a sanitizer's report, an error), with
#         the 40 lines that follow each one (a sanitizer's report runs over many lines), at most 2000
# lines   every distinct shape of line (digits folded to N) with how often it came, most frequent
#         first, written at the end: the log of the run in short
# memory  the program's memory lines (one every 10 s at info level) as CSV, written as they come:
#         elapsed_s,live_kib,held_kib,rss_kib,counter: the heap's live bytes and what its allocator
#         holds, as the allocator counts them ("glibc", or "sanitizer" in a sanitizer build), and the
#         resident memory

function save(    f) {
    printf "" > counts
    printf "matches=%d\n", n["match"] >> counts
    printf "matches_time=%d\nmatches_infinite=%d\n", n["match0"], n["match1"] >> counts
    printf "matches_challenge=%d\n", n["match2"] >> counts
    printf "deaths=%d\n", n["death"] >> counts
    printf "deaths_time=%d\ndeaths_infinite=%d\ndeaths_challenge=%d\n", n["death0"], n["death1"], n["death2"] >> counts
    printf "revive_offers=%d\n", n["offer"] >> counts
    printf "revives=%d\n", n["revive"] >> counts
    printf "game_overs=%d\n", n["over"] >> counts
    printf "levels_complete=%d\n", n["complete"] >> counts
    printf "videos_watched=%d\n", n["video"] >> counts
    printf "pauses=%d\n", n["pause"] >> counts
    printf "left_matches=%d\n", n["leave"] >> counts
    printf "main_menus=%d\n", n["menu"] >> counts
    printf "quits=%d\n", n["quit"] >> counts
    printf "log_lines=%d\n", NR >> counts
    printf "memory_samples=%d\n", n["memory"] >> counts
    printf "faults=%d\n", n["fault"] >> counts
    close(counts)
}

BEGIN {
    mode = -1; after = 0; kept = 0
    if (memory != "") { print "elapsed_s,live_kib,held_kib,rss_kib,counter" > memory; fflush(memory) }
}

{
    line = $0
    # What the run reached, from the game's own trace.
    if (line ~ /^my snake type is /) {
        ++n["match"]
        if (mode >= 0) ++n["match" mode]
    } else if (line ~ /^gamemode [0-9]/) {
        # The score board of a new match names its mode before the player's snake is made.
        split(substr(line, 10), parts, ","); mode = parts[1] + 0
    } else if (line ~ /^lvel data ------ , levl is /) {
        # A challenge level names its number as it starts; it has no score board.
        mode = 2
    } else if (line ~ /^--------game_over---->>/) {
        ++n["death"]; ++n["death" (substr(line, 24) + 0)]
    } else if (line ~ /^revive dialog size /) ++n["offer"]
    else if (line ~ /^start revive$/) ++n["revive"]
    else if (line ~ /^gos bs /) ++n["over"]
    else if (line ~ /^cd size /) ++n["complete"]
    else if (line ~ /^host: rewarded video over/) ++n["video"]
    else if (line ~ /^match: paused/) ++n["pause"]
    else if (line ~ /^match: the player leaves/) ++n["leave"]
    else if (line ~ /^------------->>>onEnter:/) ++n["menu"]
    else if (line ~ /^game  snake  exit/) ++n["quit"]
    else if (line ~ /^memory at [0-9]+ s: heap [0-9]+ KiB live, [0-9]+ KiB held \(counted by [a-z]+\); [0-9]+ KiB resident$/) {
        # memory at S s: heap L KiB live, H KiB held (counted by C); R KiB resident
        split(line, w, /[ (),;:]+/)
        ++n["memory"]
        if (memory != "") { printf "%d,%d,%d,%d,%s\n", w[3], w[6], w[9], w[15], w[14] >> memory; fflush(memory) }
    }

    # A fault: the program's own assertions and errors, the sanitizers, the C++ runtime.
    if (line ~ /assertion failed|AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|runtime error:/ ||
        line ~ /terminate called|Segmentation fault|Aborted|ERROR:/ ||
        line ~ /cannot be made|could not be made|could not be written|is missing|: no .* image|corrupt/) {
        ++n["fault"]
        after = 40
    }
    if (after > 0 && kept < 2000) { print line >> faults; ++kept }
    if (after > 0) --after

    shape = line
    gsub(/-?[0-9]+(\.[0-9]+)?/, "N", shape)
    ++shape_count[shape]

    if (NR % 500 == 0) save()
}

END {
    save()
    printf "" > lines
    close(lines)
    cmd = "sort -rn >> '" lines "'"
    for (s in shape_count) printf "%9d  %s\n", shape_count[s], s | cmd
    close(cmd)
}
