#pragma once

#include <array>

#include "Extended.h"

namespace quendrel {

// The powers of ten the conversion scales by, each the correctly rounded extended value,
// written out bit for bit: repeated multiplication would round at every step and miss the
// last bit of the large ones. A scale of up to 5119 takes at most one factor from each table.

// 1E0 to 1E31.
inline constexpr std::array<Extended, 32> PowersOfTen = {
    0x8.000000000000000p-3L,   // 1E0
    0xa.000000000000000p+0L,   // 1E1
    0xc.800000000000000p+3L,   // 1E2
    0xf.a00000000000000p+6L,   // 1E3
    0x9.c40000000000000p+10L,  // 1E4
    0xc.350000000000000p+13L,  // 1E5
    0xf.424000000000000p+16L,  // 1E6
    0x9.896800000000000p+20L,  // 1E7
    0xb.ebc200000000000p+23L,  // 1E8
    0xe.e6b280000000000p+26L,  // 1E9
    0x9.502f90000000000p+30L,  // 1E10
    0xb.a43b74000000000p+33L,  // 1E11
    0xe.8d4a51000000000p+36L,  // 1E12
    0x9.184e72a00000000p+40L,  // 1E13
    0xb.5e620f480000000p+43L,  // 1E14
    0xe.35fa931a0000000p+46L,  // 1E15
    0x8.e1bc9bf04000000p+50L,  // 1E16
    0xb.1a2bc2ec5000000p+53L,  // 1E17
    0xd.e0b6b3a76400000p+56L,  // 1E18
    0x8.ac7230489e80000p+60L,  // 1E19
    0xa.d78ebc5ac620000p+63L,  // 1E20
    0xd.8d726b7177a8000p+66L,  // 1E21
    0x8.78678326eac9000p+70L,  // 1E22
    0xa.968163f0a57b400p+73L,  // 1E23
    0xd.3c21bcecceda100p+76L,  // 1E24
    0x8.4595161401484a0p+80L,  // 1E25
    0xa.56fa5b99019a5c8p+83L,  // 1E26
    0xc.ecb8f27f4200f3ap+86L,  // 1E27
    0x8.13f3978f8940984p+90L,  // 1E28
    0xa.18f07d736b90be5p+93L,  // 1E29
    0xc.9f2c9cd04674edfp+96L,  // 1E30
    0xf.c6f7c4045812296p+99L,  // 1E31
};

// 1E32 to 1E480 in steps of 32: entry k - 1 is 1E(32·k).
inline constexpr std::array<Extended, 15> PowersOfTen32 = {
    0x9.dc5ada82b70b59ep+103L,   // 1E32
    0xc.2781f49ffcfa6d5p+209L,   // 1E64
    0xe.fb3ab16c59b14a3p+315L,   // 1E96
    0x9.3ba47c980e98ce0p+422L,   // 1E128
    0xb.616a12b7fe617aap+528L,   // 1E160
    0xe.070f78d3927556bp+634L,   // 1E192
    0x8.a5296ffe33cc930p+741L,   // 1E224
    0xa.a7eebfb9df9de8ep+847L,   // 1E256
    0xd.226fc195c6a2f8cp+953L,   // 1E288
    0x8.1842f29f2cce376p+1060L,  // 1E320
    0x9.fa42700db900ad2p+1166L,  // 1E352
    0xc.4c5e310aef8aa17p+1272L,  // 1E384
    0xf.28a9c07e9b09c59p+1378L,  // 1E416
    0x9.57a4ae1ebf7f3d4p+1485L,  // 1E448
    0xb.83ed8dc0795a262p+1591L,  // 1E480
};

// 1E512 to 1E4608 in steps of 512: entry m - 1 is 1E(512·m).
inline constexpr std::array<Extended, 9> PowersOfTen512 = {
    0xe.319a0aea60e91c7p+1697L,   // 1E512
    0xc.976758681750c17p+3398L,   // 1E1024
    0xb.2b8353b3993a7e4p+5099L,   // 1E1536
    0x9.e8b3b5dc53d5de5p+6800L,   // 1E2048
    0x8.ca554c020a1f0a6p+8501L,   // 1E2560
    0xf.9895d25d88b5a8bp+10201L,  // 1E3072
    0xd.d5dc8a2bf27f3f8p+11902L,  // 1E3584
    0xc.46052028a20979bp+13603L,  // 1E4096
    0xa.e3511626ed559f0p+15304L,  // 1E4608
};

}  // namespace quendrel
