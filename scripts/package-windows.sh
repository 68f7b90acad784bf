#!/usr/bin/env bash
# Builds the Windows installer zorv2velmar-<version>-x64.msi from the cross build that
# scripts/test-windows.sh makes (build-win/cross): the program with its icon and version
# information, the Firebird client (fbclient.dll, firebird.msg) and the MinGW runtime DLLs that
# both need, per machine into Program Files, with a Start-menu shortcut and an entry in
# "Programs and Features". Debian's wixl writes the tables; it keeps ASCII strings only, so the
# Russian names are set afterwards with msibuild in the package's code page, 1251. Prints the
# package's path on its last line.
#
#   ZV_WIN_BUILD_DIR   folder of the cross build and the unpacked toolchain (default <repo>/build-win)
#   ZV_MSI_VERSION     version to give the package (default the project's; CI makes an older one
#                      to prove the upgrade)
#   ZV_MSI_DIR         where the package goes (default <ZV_WIN_BUILD_DIR>/msi)
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZV_WIN_BUILD_DIR:-$repo/build-win}
cross=$build/cross
deps=$build/win-x86_64/deps
out=${ZV_MSI_DIR:-$build/msi}

fail() { echo "package-windows: $*" >&2; exit 1; }
[ -f "$cross/app/zorv2velmar.exe" ] || fail "no $cross/app/zorv2velmar.exe: run scripts/test-windows.sh first"
for tool in wixl msibuild msiinfo x86_64-w64-mingw32-strip; do
  command -v "$tool" >/dev/null || fail "$tool is missing (apt-get install wixl msitools binutils-mingw-w64-x86-64)"
done

project_version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$cross/CMakeCache.txt")
version=${ZV_MSI_VERSION:-$project_version}
[[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "version must be major.minor.patch: $version"
name="Перенос документов ВЕЛМАР-ЗОРВ"

# The files as they will be installed (wixl takes them by names relative to where it runs).
stage=$out/stage-$version
rm -rf "$stage"
mkdir -p "$stage"
x86_64-w64-mingw32-strip -o "$stage/zorv2velmar.exe" "$cross/app/zorv2velmar.exe"
cp "$deps/bin/firebird.msg" "$stage/"
# Debian's runtime DLLs carry their symbols (libstdc++ alone 23 MB): the package takes them without.
for dll in "$deps/bin/fbclient.dll" /usr/lib/gcc/x86_64-w64-mingw32/12-posix/libgcc_s_seh-1.dll \
           /usr/lib/gcc/x86_64-w64-mingw32/12-posix/libstdc++-6.dll /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll; do
  x86_64-w64-mingw32-strip --strip-unneeded -o "$stage/$(basename "$dll")" "$dll"
done
cp "$repo/app/desktop/zorv2velmar.ico" "$stage/"

msi=$out/zorv2velmar-$version-x64.msi
rm -f "$msi"
(cd "$stage" && wixl -a x64 -D Version="$version" -D SourceDir=. -D IconFile=zorv2velmar.ico \
  -o "$msi" "$repo/cmake/zorv2velmar.wxs")

# The Russian names, in code page 1251.
printf '\r\n\r\n1251\t_ForceCodepage\r\n' >"$stage/_ForceCodepage.idt"
msibuild "$msi" -i "$stage/_ForceCodepage.idt"
msibuild "$msi" \
  -q "UPDATE Property SET Value = '$name' WHERE Property = 'ProductName'" \
  -q "UPDATE Shortcut SET Name = 'ZORV2V~1|$name', Description = '$name' WHERE Shortcut = 'StartMenuShortcut'" \
  -q "UPDATE LaunchCondition SET Description = 'Уже установлена более новая версия программы «$name».' WHERE Condition = 'NOT WIX_DOWNGRADE_DETECTED'"

# What Windows Installer will read back.
msiinfo export "$msi" Property | grep -qx "ProductName	$name"$'\r'"\?" \
  || fail "the product name did not reach the package"
msiinfo export "$msi" Shortcut | grep -q "|$name	" || fail "the shortcut's name did not reach the package"
[ "$(msiinfo export "$msi" _ForceCodepage | tr -d '\r\0' | sed -n 3p | cut -f1)" = 1251 ] \
  || fail "the package's code page is not 1251"
echo "$msi"
