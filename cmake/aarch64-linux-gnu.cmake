# Cross build for 64-bit ARM Linux (Debian arm64: Raspberry Pi OS, Zynthian) on an amd64 Debian
# machine, with Debian's cross compiler and the arm64 libraries installed beside the amd64 ones
# (multiarch). scripts/build-aarch64.sh installs all of it and configures with this file.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Programs the build itself runs (JUCE's LV2 manifest writer, test discovery) and the tests run
# through the user-mode emulator; "-L /" finds the arm64 loader and libraries where multiarch
# installed them.
set(CMAKE_CROSSCOMPILING_EMULATOR "qemu-aarch64-static;-L;/")

# Libraries, headers and pkg-config files of the arm64 packages only; programs from the host.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# JUCE's CMake support comes from the amd64 package (its arm64 twin cannot sit beside it), so
# its helper juceaide runs natively; the modules' sources are the same for every processor.
if(NOT DEFINED JUCE_DIR)
    file(GLOB _vessmor_host_juce LIST_DIRECTORIES true /usr/lib/x86_64-linux-gnu/cmake/JUCE-*)
    if(_vessmor_host_juce)
        list(GET _vessmor_host_juce 0 _vessmor_host_juce)
        set(JUCE_DIR "${_vessmor_host_juce}" CACHE PATH "JUCE's CMake package (the build machine's)")
    endif()
endif()
