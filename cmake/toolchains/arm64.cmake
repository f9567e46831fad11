# Cross build for 64-bit ARM (Android's arm64-v8a CPU) with Debian's
# aarch64-linux-gnu toolchain; tests run under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(SF_CROSS_TRIPLET aarch64-linux-gnu)
set(SF_CROSS_DEBIAN_ARCH arm64)
set(SF_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
