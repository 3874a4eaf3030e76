# Writes a random input script for a soak run of quorla (the format of app/InputScript.h).
#
#     awk -v seed=S -v ticks=N -v start=time|infinite|challenge|menu -v events=E \
#         [-v frames="WxH WxH ..."] [-v shapes_until=T] -f scripts/lib/soak-script.awk
#
# The script plays N ticks in bursts of input (steering, boosting, taps on the dialogs and anywhere,
# menu keys, the pad, typing, the back key, pauses, resizes) with quiet stretches between them, sized
# so that the whole script holds about E events: the program keeps a script in memory, so a long run
# spreads the same number of events thinner instead of growing its footprint.
#
# The one thing the input must not do is quit: the main menu's back key opens the quit screen, and
# its yes button ends the program. So a back key (or the pad's B) is always followed, with nothing in
# between, by two taps on the quit screen's "no" (the second for a back that landed during a fade),
# and no random tap lands on the "yes" button. Both follow the frame size, which this script itself
# changes with its resizes.
#
# The resizes pick among `frames` (by default three sizes of the design shape and the phone's long
# screen) up to tick `shapes_until`, and after it among those of the design shape (1136 x 640)
# only. Every new shape of frame gives the labels new font sizes and so new glyph atlases (a 1 MiB
# page at least); the engine drops those no label holds when the shape changes again, all but the
# few most recently used. Meeting every shape in the warm-up keeps even that filling out of the
# memory judged. Later resizes still change the frame size, the view and what the renderer draws into.

function rnd(n) { return int(rand() * n) }
function pick(list,    parts, k) { k = split(list, parts, " "); return parts[1 + rnd(k)] }
function num(x) { return sprintf("%.2f", x) }

# The visible part of the 1136 x 640 design space for a frame of fw x fh pixels (fill and crop).
function view(    scale) {
    scale = fw / 1136.0
    if (fh / 640.0 > scale) scale = fh / 640.0
    vw = fw / scale; vh = fh / scale
    ox = (1136.0 - vw) / 2; oy = (640.0 - vh) / 2
}

function emit(line) {
    if (t > ticks) return
    printf "%.0f %s\n", t, line
    ++written
}

# A point of the visible area, never on the quit screen's yes button.
function point(fx0, fx1, fy0, fy1,    x, y, n) {
    for (n = 0; n < 20; ++n) {
        x = ox + (fx0 + rand() * (fx1 - fx0)) * vw
        y = oy + (fy0 + rand() * (fy1 - fy0)) * vh
        if (!on_yes(x, y)) break
    }
    if (on_yes(x, y)) { x = ox + 0.9 * vw; y = oy + 0.9 * vh }
    px = x; py = y
}
function on_yes(x, y) {
    return x > ox + (0.3546 - 0.08) * vw && x < ox + (0.3546 + 0.08) * vw && \
           y > oy + (0.3927 - 0.16) * vh && y < oy + (0.3927 + 0.16) * vh
}

function tap_anywhere() { point(0.02, 0.98, 0.02, 0.98); emit("tap " num(px) " " num(py)) }
# Where the dialogs (revive, game over, level complete, pause, leave, purchase) keep their buttons.
function tap_dialog() { point(0.2, 0.8, 0.12, 0.75); emit("tap " num(px) " " num(py)) }

function key_press(name, hold) {
    emit("key " name " down"); t += hold; emit("key " name " up")
}

function burst_steer(    n, i, k) {
    n = 2 + rnd(6)
    for (i = 0; i < n; ++i) {
        k = pick("Left Right Up Down W A S D")
        emit("key " k " down")
        if (rnd(3) == 0) { t += 1 + rnd(20); key_press("Space", 10 + rnd(60)) }
        t += 10 + rnd(90)
        emit("key " k " up")
        t += rnd(10)
    }
}

function burst_pad(    n, i, b) {
    n = 3 + rnd(8)
    for (i = 0; i < n; ++i) {
        emit("axis LeftX " num(rand() * 2 - 1))
        emit("axis LeftY " num(rand() * 2 - 1))
        if (rnd(3) == 0) emit("axis TriggerRight " num(rand()))
        if (rnd(4) == 0) {
            b = pick("A RightShoulder DpadLeft DpadRight DpadUp DpadDown")
            emit("button " b " down"); t += 5 + rnd(30); emit("button " b " up")
        }
        t += 10 + rnd(40)
    }
    emit("axis LeftX 0"); emit("axis LeftY 0"); emit("axis TriggerRight 0")
    emit("button A up"); emit("button RightShoulder up")
    emit("button DpadLeft up"); emit("button DpadRight up"); emit("button DpadUp up"); emit("button DpadDown up")
}

# The joystick and the boost button by touch: finger 1 drags, finger 2 holds.
function burst_touch(    n, i, jx, jy) {
    point(0.05, 0.35, 0.05, 0.45); jx = px; jy = py
    emit("down 1 " num(jx) " " num(jy))
    if (rnd(2)) { point(0.65, 0.95, 0.05, 0.45); emit("down 2 " num(px) " " num(py)) ; boost = 1 } else boost = 0
    n = 3 + rnd(10)
    for (i = 0; i < n; ++i) {
        t += 3 + rnd(20)
        emit("move 1 " num(jx + rand() * 160 - 80) " " num(jy + rand() * 160 - 80))
    }
    t += 1 + rnd(10)
    if (boost) emit("up 2 " num(px) " " num(py))
    if (rnd(5) == 0) emit("cancel 1 " num(jx) " " num(jy)); else emit("up 1 " num(jx) " " num(jy))
}

function burst_mouse(    n, i) {
    key_press("M", 1)
    n = 3 + rnd(8)
    for (i = 0; i < n; ++i) {
        t += 5 + rnd(30)
        point(0.02, 0.98, 0.02, 0.98); emit("pointer " num(px) " " num(py))
    }
    t += 5; key_press("M", 1)
}

function burst_dialog(    n, i) {
    n = 2 + rnd(6)
    for (i = 0; i < n; ++i) { tap_dialog(); t += 25 + rnd(120) }
}

function burst_taps(    n, i) {
    n = 1 + rnd(5)
    for (i = 0; i < n; ++i) { tap_anywhere(); t += 20 + rnd(100) }
}

function burst_menu_keys(    n, i) {
    n = 2 + rnd(8)
    for (i = 0; i < n; ++i) {
        key_press(pick("Tab Tab Left Right Up Down Enter Enter Space"), 1 + rnd(4))
        t += 25 + rnd(40)
    }
}

function burst_text(    n, i) {
    # A tap where a settings panel keeps its name field, and where it may be anywhere else.
    tap_dialog(); t += 20
    n = 1 + rnd(6)
    for (i = 0; i < n; ++i) {
        k = rnd(10)
        if (k < 5) emit("text \"" pick("a Bo snake Coil_7 xyz12345678901234567 \\t \\n \\\" \\\\") "\"")
        # Chinese, an emoji, Arabic and Devanagari letters (the name font lacks the last three), then
        # bytes that are not UTF-8 (cut short, a lone surrogate, an overlong slash)
        else if (k < 7) emit("text \"" pick(wide_texts) "\"")
        else if (k < 8) emit("text \"" pick(bad_texts) "\"")
        else if (k < 9) emit("delete")
        else emit("return")
        t += 2 + rnd(30)
    }
    if (rnd(2)) emit("return")
}

# The back key (or the pad's B, the back key in the menus), then the quit screen's "no", twice.
function burst_back() {
    if (rnd(3)) emit("back"); else { emit("button B down"); t += 1; emit("button B up") }
    t += 50; point(0.6583, 0.6584, 0.3927, 0.3928); emit("tap " num(px) " " num(py))
    t += 60; point(0.6583, 0.6584, 0.3927, 0.3928); emit("tap " num(px) " " num(py))
}

# P (or the pad's Start) pauses a match; the panel's buttons are dialog taps.
function burst_pause() {
    if (rnd(2)) key_press("P", 1); else { emit("button Start down"); t += 1; emit("button Start up") }
    t += 30 + rnd(60)
    if (rnd(2)) { burst_dialog() } else { key_press("P", 1) }
}

function burst_resize(    s, parts) {
    # In the warm-up half the resizes go to another shape, when there is one.
    s = pick(t <= shapes_until && other_frames != "" && rnd(2) ? other_frames : design_frames)
    split(s, parts, "x"); fw = parts[1] + 0; fh = parts[2] + 0; view()
    emit("resize " fw " " fh)
}

BEGIN {
    if (seed == "" || ticks == "") { print "soak-script.awk: seed and ticks are needed" > "/dev/stderr"; exit 2 }
    if (start == "") start = "time"
    if (events == "") events = 200000
    wide_texts = "\\xe8\\x9b\\x87 \\xe5\\x98\\x89\\xe5\\xb9\\xb4 \\xf0\\x9f\\x98\\x80 \\xd8\\xa7 \\xe0\\xa4\\x95"
    bad_texts = "\\xff \\xc3 \\xe8\\x9b \\xed\\xa0\\x80 \\xc0\\xaf"
    if (frames == "") frames = "1136x640 2272x1280 852x480 2436x1125"
    if (shapes_until == "") shapes_until = ticks
    design_frames = ""; other_frames = ""
    k = split(frames, parts, " ")
    for (i = 1; i <= k; ++i) {
        split(parts[i], side, "x")
        if (side[1] * 640 == side[2] * 1136) design_frames = design_frames " " parts[i]
        else other_frames = other_frames " " parts[i]
    }
    if (design_frames == "") design_frames = "1136x640"
    srand(seed % 2147483647)
    fw = 1136; fh = 640; view()
    print "# soak input: random bursts of play, menus, typing and resizes"
    print "seed " seed
    print "start " start
    print "frame 1136x640"
    print "lang " (rnd(2) ? "en" : "zh")
    printf "ticks %.0f\n", ticks
    # A burst averages about 10 events over about 250 ticks; the quiet stretches fill the rest.
    bursts = events / 10.0
    gap = ticks / bursts - 250
    if (gap < 30) gap = 30
    t = 30 + rnd(30)
    written = 0
    while (t <= ticks) {
        if (t > shapes_until && !settled) {
            # The warm-up is over: back to the design shape, the one the rest of the run keeps.
            settled = 1
            if (fw * 640 != fh * 1136) { fw = 1136; fh = 640; view(); emit("resize 1136 640") }
        }
        k = rnd(100)
        if (k < 22) burst_steer()
        else if (k < 32) burst_touch()
        else if (k < 40) burst_pad()
        else if (k < 44) burst_mouse()
        else if (k < 66) burst_dialog()
        else if (k < 74) burst_taps()
        else if (k < 83) burst_menu_keys()
        else if (k < 88) burst_text()
        else if (k < 92) burst_back()
        else if (k < 96) burst_pause()
        else burst_resize()
        t += 1 + int(rand() * 2 * gap)
    }
    # The frame the run ends with is the one it began with.
    if (fw != 1136 || fh != 640) { t = ticks; printf "%.0f resize 1136 640\n", t }
}
