#!/usr/bin/env bash
# Takes the screenshots in docs/screenshots/ from the real install.exe under Xvfb: every wizard page in
# install mode and in uninstall mode, the cover-install welcome page, the message box, the open
# language list, and a few pages in Russian (one with the keyboard focus shown). It installs the sample medium into the build tree's own Wine prefix on the way and
# removes it again at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$root/docs/screenshots
cmake --build "$root/build/x86_64" --target uidriver install_exe uninstall medium >/dev/null
source "$root/tools/wine-env.sh"
wine_start
trap wine_stop EXIT
mkdir -p "$out"

driver() { "$WINE64" "$root/build/x86_64/bin/uidriver.exe" "$@" </dev/null 2>/dev/null | tr -d '\r'; }
key='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\{5B1E7C3A-8F24-4D6B-9A0E-3C7F21D84B69}'
installed="$WINEPREFIX/drive_c/Program Files/Parvel Mobile Suite"

# shot NAME [dx dy w h]: the wizard's visible area (its outline is 530 x 341 at (11, 11)).
shot() {
    local r x y
    sleep "${SETTLE:-1.5}"
    r=$(driver rect) || { echo "screenshots: no wizard for $1" >&2; return 1; }
    read -r x y _ _ <<<"$r"
    import -window root -crop "${4:-530}x${5:-341}+$((x + ${2:-11}))+$((y + ${3:-11}))" +repage "$out/$1.png"
    echo "screenshots: $1.png"
}

# wizard_run FOLDER ARGS: starts install.exe in FOLDER and waits for the wizard; WIZARD_LOCALE (for
# example ru_RU.UTF-8) is the Linux locale Wine takes the user's language from.
wizard_run() {
    (cd "$1" && env ${WIZARD_LOCALE:+LC_ALL=$WIZARD_LOCALE} "$WINE64" install.exe ${2:-} </dev/null >/dev/null 2>&1 &)
    driver wait 30000 >/dev/null
}
wait_gone() { for _ in $(seq 60); do driver rect >/dev/null || return 0; sleep 0.5; done; }

"$WINE64" reg delete "$key" /f </dev/null >/dev/null 2>&1 || true
rm -rf "$installed"
media=$root/build/x86_64/shots
rm -rf "$media" && mkdir -p "$media" && cp -r "$root/build/x86_64/medium/." "$media/"

# In Russian (the user's language from the locale, as a fresh install takes it): the welcome and the
# options page, with the keyboard focus shown on the first option after a few Tabs.
WIZARD_LOCALE=ru_RU.UTF-8 wizard_run "$media/setup"
shot ru-install-1-welcome
driver click 1004 >/dev/null
driver tab 4 >/dev/null
shot ru-install-2-options
driver click 1002 >/dev/null
wait_gone

# Fresh install: every page, the open language list.
wizard_run "$media/setup"
shot install-1-welcome
read -r wx wy _ _ <<<"$(driver rect)"
read -r lx ly lw lh <<<"$(driver droprect)"
sleep 1
# The list hangs below the window: the desktop around it is shown light instead of black.
import -window root -crop "530x$((ly + lh - wy - 11 + 8))+$((wx + 11))+$((wy + 11))" +repage "$out/language-list.png"
/usr/bin/convert "$out/language-list.png" -fill "#e4e9e6" -opaque "#000000" "$out/language-list.png"
echo "screenshots: language-list.png"
driver dropclose >/dev/null
driver click 1004 >/dev/null
shot install-2-options
driver click 1004 >/dev/null
SETTLE=6 shot install-3-progress
driver waittext 1004 Finish 180000 >/dev/null
shot install-4-finish
driver click 1004 >/dev/null
wait_gone

# Cover install over it, and the message box for a recorded folder that is not a product folder.
wizard_run "$media/setup"
shot cover-1-welcome
real_location=$("$WINE64" reg query "$key" /v InstallLocation </dev/null 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ *//p')
"$WINE64" reg add "$key" /v InstallLocation /d 'C:\Elsewhere\' /f </dev/null >/dev/null 2>&1
driver click 1004 >/dev/null
shot cover-2-options
driver click 1004 >/dev/null
# The box's outline leaves a margin of 6 pixels (8 at the bottom), also when it is widened.
read -r bx by bw bh <<<"$(driver boxrect 15000)"
sleep 1
import -window root -crop "$((bw - 12))x$((bh - 14))+$((bx + 6))+$((by + 6))" +repage "$out/message-box.png"
echo "screenshots: message-box.png"
driver close >/dev/null
sleep 1
driver click 1002 >/dev/null
wait_gone
"$WINE64" reg add "$key" /v InstallLocation /d "$real_location" /f </dev/null >/dev/null 2>&1

# The cover install's choices in Russian, the longest labels of that page.
WIZARD_LOCALE=ru_RU.UTF-8 wizard_run "$media/setup"
shot ru-cover-1-welcome
driver click 1002 >/dev/null
wait_gone

# Uninstall, started from the installed copy as the launcher starts it.
wizard_run "$installed/Uninstall" Uninstall
shot uninstall-1-welcome
driver click 1004 >/dev/null
shot uninstall-2-options
driver click 1004 >/dev/null
SETTLE=2 shot uninstall-3-progress # the removal is quick: before its last step
driver waittext 1004 Finish 180000 >/dev/null
shot uninstall-4-finish
driver click 1004 >/dev/null
wait_gone
sleep 3
