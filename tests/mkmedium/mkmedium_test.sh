#!/usr/bin/env bash
# mkmedium_test.sh SOURCE_DIR BUILD_DIR STANDIN_EXE DEVWATCH_EXE
set -uo pipefail
src=$1 build=$2 standin=$3 devwatch=$4
mkmedium=$src/tools/mkmedium
tmp=$build/testtmp/mkmedium_test
[ -d "$tmp" ] && chmod -R u+w "$tmp"
rm -rf "$tmp" && mkdir -p "$tmp"
target=$(basename "$build") # x86_64 or i686: the tree's own programs go on the medium

# The programs the sample's configuration names come from the build, as in sample/CMakeLists.txt.
adds=()
for name in Bin/Parvel.exe Bin/ApkHelper.exe Bin/EjectDisk.exe Driver/DriverSetup.exe Driver/DriverSetup64.exe; do
    adds+=(--add "$name=$standin")
done
adds+=(--add "Bin/devwatch.exe=$devwatch")
mk() { "$mkmedium" --target "$target" --build-dir "$build" "${adds[@]}" "$@"; }

passed=0 failed=0 failures=()
run() { # run NAME FUNCTION
    echo "[ RUN      ] $1"
    if "$2"; then
        echo "[       OK ] $1"
        passed=$((passed + 1))
    else
        echo "[  FAILED  ] $1"
        failed=$((failed + 1))
        failures+=("$1")
    fi
}
not() { ! "$@"; }
expect() { # expect WHAT CONDITION...: prints WHAT when the condition fails
    local what=$1
    shift
    "$@" && return 0
    echo "expected: $what"
    return 1
}

sample_passes_the_check() {
    local out status
    out=$(mk --check "$src/sample" 2>&1)
    status=$?
    echo "$out" | tail -n 5
    expect "exit 0" [ $status = 0 ] && expect "no error line" not grep -q ': error: ' <<<"$out" &&
        expect "summary 0 error(s)" grep -q '^0 error(s), ' <<<"$out"
}

# Broken copies of the sample: the change (a shell command run in the copy) and the line expected,
# as an extended regular expression over the whole report line.
broken_cases=(
    "syntax error|echo 'Publisher = = \"x\"' >>configs/configs.lua|^configs/configs\.lua:70: error: the script cannot be run: .*'='"
    "missing key|sed -i '/^BackupFilesName/d' configs/configs.lua|^configs/configs\.lua: error: BackupFilesName: missing"
    "unequal pair lists|sed -i 's/^PowerOnLoadDisplayName = .*/PowerOnLoadDisplayName = \"A,B\"/' configs/configs.lua|^configs/configs\.lua:33: error: PowerOnLoadFileName: 1 element\(s\), but PowerOnLoadDisplayName has 2"
    "named program missing|sed -i 's/^AppFileName = .*/AppFileName = \"Missing.exe\"/' configs/configs.lua|^configs/configs\.lua:27: error: AppFileName: \"Bin.Missing\.exe\" is not in the payload"
    "colour that does not parse|sed -i 's/^TextNormalColor = .*/TextNormalColor = \"51,51\"/' configs/configs.lua|^configs/configs\.lua:69: error: TextNormalColor: \"51,51\" is not a colour"
    "gate rule: sub-folder not listed|sed -i 's/^AppSubPath = .*/AppSubPath = \"Elsewhere\"/' configs/configs.lua|^configs/configs\.lua:19: error: AppSubPath: \"Elsewhere\" is not one of the names in AppSubPathList"
    "language script missing a key|sed -i '/^OK = /d' localize/fr.lua|^localize/fr\.lua: error: OK: missing"
    "language script missing a language name|sed -i '/^tr = /d' localize/ru.lua|^localize/ru\.lua: error: tr: the name of language \"tr\" is missing"
    "language script syntax error|printf 'Cancel = \"x\" ..\\n' >>localize/en.lua|^localize/en\.lua:[0-9]+: error: .*unexpected symbol"
    "writer without setconfigsvalue|sed -i 's/setconfigsvalue/setconfigvalue_renamed/g' scripts/setconfigvalue.lua|^scripts/setconfigvalue\.lua: error: the script defines no function setconfigsvalue"
    "wrong-size skin image|mkdir -p skin && cp $src/install/res/skin/3002.png skin/3001.png|^skin/3001\.png: error: [0-9]+x[0-9]+ pixels, the wizard expects"
    "skin image that is no PNG|mkdir -p skin && echo text >skin/3001.png|^skin/3001\.png: error: not a valid PNG image"
    "damaged archive|rm -rf payload/Data && head -c 40 /dev/urandom >payload/data/Data.zdata|^payload/data/Data\.zdata: error: the archive does not test clean"
    "autorun starting a program the medium lacks|printf '[autorun]\\r\\nopen=setup\\\\Start.exe\\r\\n' >autorun.inf|^autorun\.inf:2: error: open= starts \"setup/Start\.exe\", which is not on the medium"
    "installed path too long|mkdir -p payload/data/Bin/$(printf 'a%.0s' $(seq 120)) && touch payload/data/Bin/$(printf 'a%.0s' $(seq 120))/$(printf 'b%.0s' $(seq 120)).txt|^payload/data/Bin/a+/b+\.txt: error: installed as .*characters, the install steps handle at most 259"
)

broken_products_give_their_message_and_line() {
    local ok=0 case title change pattern dir out status
    for case in "${broken_cases[@]}"; do
        title=${case%%|*}
        change=${case#*|}
        change=${change%%|*}
        pattern=${case##*|}
        dir=$tmp/broken/${title// /_}
        rm -rf "$dir" && mkdir -p "$(dirname "$dir")" && cp -r "$src/sample" "$dir"
        (cd "$dir" && eval "$change") || { echo "$title: the change failed"; ok=1; continue; }
        out=$(mk --check "$dir" 2>&1)
        status=$?
        if [ $status != 1 ] || ! grep -Eq "$pattern" <<<"$out"; then
            echo "$title: exit $status, expected 1 and a line matching: $pattern"
            echo "$out" | sed 's/^/    /'
            ok=1
        else
            echo "$title: $(grep -E "$pattern" <<<"$out" | head -n1)"
        fi
    done
    return $ok
}

# A text the wizard has its own for (a failed install's messages) may be left out: a warning, no error.
missing_text_with_a_fallback_is_a_warning() {
    local dir=$tmp/fallback/sample out status
    rm -rf "$dir" && mkdir -p "$(dirname "$dir")" && cp -r "$src/sample" "$dir"
    sed -i '/^Install_Error_StartWork = /d' "$dir/localize/tr.lua"
    out=$(mk --check "$dir" 2>&1)
    status=$?
    echo "$out" | grep -F 'tr.lua' || true
    expect "exit 0" [ $status = 0 ] &&
        expect "a warning for the text" grep -q '^localize/tr\.lua: warning: Install_Error_StartWork: missing' <<<"$out"
}

iso_files() { xorriso -no_rc -joliet on -indev "$1" -find / -type f 2>/dev/null | tr -d "'" | sort; }

image_lists_the_expected_files() {
    mk "$src/sample" "$tmp/out" >"$tmp/mk.log" 2>&1 || { cat "$tmp/mk.log"; return 1; }
    local iso=$tmp/out/sample.iso listing missing=0 file
    expect "the image exists" [ -f "$iso" ] || return 1
    listing=$(iso_files "$iso")
    for file in /autorun.inf /setup/install.exe /setup/Setup.exe /setup/Uninstall.exe /setup/7z.exe \
        /setup/7z.dll /setup/BackupConfig.bat /setup/configs/configs.lua /setup/scripts/setconfigvalue.lua \
        /setup/localize/en.lua /setup/localize/zh_TW.lua /data/Data.zdata /data/Dataw.zdata \
        /data/Bin/Parvel.exe /data/Bin/devwatch.exe /data/Bin/EjectDisk.bat /data/Driver/DriverSetup64.exe \
        /data/Bin/library.zip/parvel/core.py /data/RunEnv/PlugIn/PlugXParvel_AutoUpdate/src/updatePkgInstaller/UpdatePackageInstaller.pyc; do
        grep -qxF "$file" <<<"$listing" || { echo "not in the image: $file"; missing=1; }
    done
    # The build's own medium of the sample holds nothing the image lacks.
    if [ -d "$build/medium" ]; then
        while IFS= read -r file; do
            [ "$file" = /medium.stamp ] && continue
            grep -qxF "$file" <<<"$listing" || { echo "in the build's medium, not in the image: $file"; missing=1; }
        done < <(cd "$build/medium" && find . -type f | sed 's|^\.||' | sort)
    fi
    xorriso -no_rc -indev "$iso" -pvd_info 2>/dev/null | grep -E "^Volume Id" || true
    expect "volume label PARVEL_MOBILE_SUITE" grep -q "PARVEL_MOBILE_SUITE" <<<"$(xorriso -no_rc -indev "$iso" -pvd_info 2>/dev/null)" &&
        [ $missing = 0 ]
}

same_input_gives_the_same_image() {
    # A second copy of the product with other file dates, made into an image again.
    rm -rf "$tmp/again" && mkdir -p "$tmp/again" && cp -r "$src/sample" "$tmp/again/sample"
    find "$tmp/again/sample" -exec touch -d '2031-05-06 07:08:09' {} +
    mk "$tmp/again/sample" "$tmp/again/out" >"$tmp/again.log" 2>&1 || { cat "$tmp/again.log"; return 1; }
    expect "identical images" cmp "$tmp/out/sample.iso" "$tmp/again/out/sample.iso"
}

skin_goes_into_install_exe() {
    rm -rf "$tmp/skinned" && mkdir -p "$tmp/skinned" && cp -r "$src/sample" "$tmp/skinned/sample"
    mkdir -p "$tmp/skinned/sample/skin"
    # The stock image with a marker after its end: still a valid PNG of the same size.
    { cat "$src/install/res/skin/3001.png"; printf 'MKMEDIUM-SKIN-MARKER'; } >"$tmp/skinned/sample/skin/3001.png"
    mk "$tmp/skinned/sample" "$tmp/skinned/out" >"$tmp/skinned.log" 2>&1 || { cat "$tmp/skinned.log"; return 1; }
    expect "the marker in the medium's install.exe" grep -q MKMEDIUM-SKIN-MARKER "$tmp/skinned/out/sample/setup/install.exe" &&
        expect "the build's install.exe unchanged" not grep -q MKMEDIUM-SKIN-MARKER "$build/bin/install.exe"
}

# The image's files served to Wine as a CD-ROM drive D: (files read-only, as the device presents them),
# in a prefix of this test's own without a drive for the Linux root: a quiet install from D:, then the
# installed uninstall launcher. Nothing on the medium may change.
install_and_uninstall_from_the_image() {
    local cd=$tmp/cd prefix=$tmp/prefix before after status installed record failed=0
    rm -rf "$cd" "$prefix" && mkdir -p "$cd" "$prefix"
    xorriso -no_rc -joliet on -indev "$tmp/out/sample.iso" -osirrox on -extract / "$cd" >/dev/null 2>&1 ||
        { echo "the image could not be read"; return 1; }
    chmod -R a-w "$cd"
    before=$(cd "$cd" && find . -type f -exec md5sum {} + | sort)
    (
        export WINEPREFIX=$prefix WINEDEBUG=-all
        export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"
        wine=/usr/lib/wine/wine64 server=/usr/lib/wine/wineserver64
        [ "$target" = i686 ] && wine=/usr/lib/wine/wine
        /usr/lib/wine/wine64 wineboot -i </dev/null >/dev/null 2>&1
        $server -w </dev/null >/dev/null 2>&1
        rm -f "$prefix/dosdevices/z:"
        ln -s "$cd" "$prefix/dosdevices/d:"
        /usr/lib/wine/wine64 reg add 'HKLM\Software\Wine\Drives' /v d: /d cdrom /f </dev/null >/dev/null 2>&1
        /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
            </dev/null >/dev/null 2>&1
        # A quiet run still makes its (hidden) windows: no display needed with the null driver.
        /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1
        $server -w </dev/null >/dev/null 2>&1
        $server -p </dev/null >/dev/null 2>&1
        /usr/lib/wine/wine64 cmd /c exit </dev/null >/dev/null 2>&1
        installed="$prefix/drive_c/Program Files/Parvel Mobile Suite"
        record='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\{5B1E7C3A-8F24-4D6B-9A0E-3C7F21D84B69}'
        (cd "$cd/setup" && timeout 300 $wine 'D:\setup\install.exe' install:quiet </dev/null >"$tmp/cd-install.log" 2>&1)
        status=$?
        echo "install.exe install:quiet from D: ended with exit code $status"
        [ $status = 0 ] || failed=1
        [ -f "$installed/Bin/Parvel.exe" ] && [ -f "$installed/Uninstall/Uninstall.exe" ] ||
            { echo "no installed copy in C:\\Program Files\\Parvel Mobile Suite"; failed=1; }
        "$wine" reg query "$record" </dev/null 2>/dev/null | grep -q DisplayName ||
            { echo "no uninstall record"; failed=1; }
        if [ -d "$installed/Uninstall" ]; then
            (cd "$installed/Uninstall" && timeout 300 $wine '.\Uninstall.exe' Uninstall:quiet </dev/null \
                >"$tmp/cd-uninstall.log" 2>&1)
            echo "Uninstall.exe Uninstall:quiet ended with exit code $?"
            for _ in $(seq 120); do [ -e "$installed" ] || break; sleep 1; done
            [ ! -e "$installed" ] || { echo "the installed copy is still there after the uninstall"; failed=1; }
            "$wine" reg query "$record" </dev/null 2>/dev/null | grep -q DisplayName &&
                { echo "the uninstall record is still there"; failed=1; }
        fi
        $server -k </dev/null >/dev/null 2>&1
        exit $failed
    ) || failed=1
    after=$(cd "$cd" && find . -type f -exec md5sum {} + | sort)
    [ "$before" = "$after" ] || { echo "the medium's files changed"; failed=1; }
    chmod -R u+w "$cd"
    return $failed
}

run sample_passes_the_check sample_passes_the_check
run broken_products_give_their_message_and_line broken_products_give_their_message_and_line
run missing_text_with_a_fallback_is_a_warning missing_text_with_a_fallback_is_a_warning
run image_lists_the_expected_files image_lists_the_expected_files
run same_input_gives_the_same_image same_input_gives_the_same_image
run skin_goes_into_install_exe skin_goes_into_install_exe
run install_and_uninstall_from_the_image install_and_uninstall_from_the_image

echo "[==========] $((passed + failed)) tests ran."
if [ $failed = 0 ]; then
    echo "[  PASSED  ] $passed tests."
    exit 0
fi
echo "[  PASSED  ] $passed tests." | sed 's/PASSED/passed/'
for name in "${failures[@]}"; do echo "[  FAILED  ] $name"; done
exit 1
