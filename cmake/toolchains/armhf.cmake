# Cross build for 32-bit ARM (Android's armeabi-v7a CPU; Debian's armhf is
# ARMv7 with VFPv3-D16 and the hard-float ABI) with Debian's arm-linux-gnueabihf
# toolchain; tests run under qemu-arm.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(SF_CROSS_TRIPLET arm-linux-gnueabihf)
set(SF_CROSS_DEBIAN_ARCH armhf)
set(SF_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
# 32-bit ARM has a 32-bit time_t unless asked otherwise, as 32-bit Android
# does: glibc's 64-bit time and file offsets, so that the clock reads dates
# past January 2038. Nothing we link passes a time_t or an off_t across.
set(CMAKE_C_FLAGS_INIT "-D_TIME_BITS=64 -D_FILE_OFFSET_BITS=64")
set(CMAKE_CXX_FLAGS_INIT "-D_TIME_BITS=64 -D_FILE_OFFSET_BITS=64")
