# Cross build for 64-bit ARM boards on a Debian amd64 machine, with Debian's multiarch packages:
# crossbuild-essential-arm64 and the :arm64 Qt development packages (scripts/install-deps.sh arm64).
# The libraries are in /usr/lib/aarch64-linux-gnu, so no separate system root is needed; moc and the
# other Qt tools are the build machine's own (QT_HOST_PATH). Test programs run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "")
set(QT_HOST_PATH /usr CACHE PATH "")
# qemu-user's static program: qemu-aarch64-static on Debian 12, qemu-aarch64 from Debian 13 on.
find_program(TELLWICK_QEMU NAMES qemu-aarch64-static qemu-aarch64)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TELLWICK_QEMU} -L /)
set(TELLWICK_DEB_ARCH arm64)
