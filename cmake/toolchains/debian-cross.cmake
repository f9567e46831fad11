# Shared part of the Debian cross toolchains (arm64.cmake, armhf.cmake): the
# cross compilers of crossbuild-essential-*, the target's libraries from the
# multiarch -dev packages in /usr/lib/<triplet>, and every program built for
# the target (tests, the game) run under qemu-user.
# scripts/install-deps.sh --cross installs all of it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${SF_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${SF_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${SF_CROSS_TRIPLET})
set(PKG_CONFIG_EXECUTABLE /usr/bin/${SF_CROSS_TRIPLET}-pkg-config CACHE FILEPATH "")

# The target's libraries live beside the host's, so the root is /; programs
# (javac, glslangValidator, python) are the host's.
set(CMAKE_FIND_ROOT_PATH /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# The loader and libraries of the target are installed under / by multiarch,
# so qemu needs no sysroot.
set(CMAKE_CROSSCOMPILING_EMULATOR ${SF_CROSS_QEMU})

# The JNI bridge tests load the target's JVM; javac stays the host's.
set(SF_TARGET_JAVA_HOME /usr/lib/jvm/java-17-openjdk-${SF_CROSS_DEBIAN_ARCH})

# Android 15 devices may use 16 KB memory pages and load only native code whose
# segments are aligned to them: every ARM program and library is linked so
# (the test CrossCpu.SegmentsAlignedTo16KbPages reads the alignment back with
# readelf, scripts/check_page_alignment.sh).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,-z,max-page-size=16384")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-Wl,-z,max-page-size=16384")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-Wl,-z,max-page-size=16384")
