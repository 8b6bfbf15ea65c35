/* Preloaded into the engine's tests on aarch64: the processor then reports no crypto
   extension (AES, PMULL, SHA), as a Raspberry Pi 4 does, so the tests show what the engine
   picks and runs there whatever processor or emulator they run on. */
#define _GNU_SOURCE
#include <asm/hwcap.h>
#include <dlfcn.h>
#include <sys/auxv.h>

unsigned long getauxval (unsigned long type)
{
    static unsigned long (*real) (unsigned long);
    if (real == 0)
        real = (unsigned long (*) (unsigned long)) dlsym (RTLD_NEXT, "getauxval");
    unsigned long value = real (type);
    if (type == AT_HWCAP)
        value &= ~(unsigned long) (HWCAP_AES | HWCAP_PMULL | HWCAP_SHA1 | HWCAP_SHA2);
    return value;
}
