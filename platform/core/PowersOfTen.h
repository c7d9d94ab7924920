#pragma once

#include <array>

#include "Extended.h"

namespace quendrel {

// The powers of ten the conversion scales by, each the correctly rounded extended value,
// written out bit for bit as the x87 unit holds it, its sign and biased exponent and then its
// significand: repeated multiplication would round at every step and miss the last bit of the
// large ones. A scale of up to 5119 takes at most one factor from each table.

// 1E0 to 1E31.
inline constexpr std::array<Extended, 32> PowersOfTen = {
    ExtendedFromBits(0x3fff, 0x8000000000000000),  // 1E0
    ExtendedFromBits(0x4002, 0xa000000000000000),  // 1E1
    ExtendedFromBits(0x4005, 0xc800000000000000),  // 1E2
    ExtendedFromBits(0x4008, 0xfa00000000000000),  // 1E3
    ExtendedFromBits(0x400c, 0x9c40000000000000),  // 1E4
    ExtendedFromBits(0x400f, 0xc350000000000000),  // 1E5
    ExtendedFromBits(0x4012, 0xf424000000000000),  // 1E6
    ExtendedFromBits(0x4016, 0x9896800000000000),  // 1E7
    ExtendedFromBits(0x4019, 0xbebc200000000000),  // 1E8
    ExtendedFromBits(0x401c, 0xee6b280000000000),  // 1E9
    ExtendedFromBits(0x4020, 0x9502f90000000000),  // 1E10
    ExtendedFromBits(0x4023, 0xba43b74000000000),  // 1E11
    ExtendedFromBits(0x4026, 0xe8d4a51000000000),  // 1E12
    ExtendedFromBits(0x402a, 0x9184e72a00000000),  // 1E13
    ExtendedFromBits(0x402d, 0xb5e620f480000000),  // 1E14
    ExtendedFromBits(0x4030, 0xe35fa931a0000000),  // 1E15
    ExtendedFromBits(0x4034, 0x8e1bc9bf04000000),  // 1E16
    ExtendedFromBits(0x4037, 0xb1a2bc2ec5000000),  // 1E17
    ExtendedFromBits(0x403a, 0xde0b6b3a76400000),  // 1E18
    ExtendedFromBits(0x403e, 0x8ac7230489e80000),  // 1E19
    ExtendedFromBits(0x4041, 0xad78ebc5ac620000),  // 1E20
    ExtendedFromBits(0x4044, 0xd8d726b7177a8000),  // 1E21
    ExtendedFromBits(0x4048, 0x878678326eac9000),  // 1E22
    ExtendedFromBits(0x404b, 0xa968163f0a57b400),  // 1E23
    ExtendedFromBits(0x404e, 0xd3c21bcecceda100),  // 1E24
    ExtendedFromBits(0x4052, 0x84595161401484a0),  // 1E25
    ExtendedFromBits(0x4055, 0xa56fa5b99019a5c8),  // 1E26
    ExtendedFromBits(0x4058, 0xcecb8f27f4200f3a),  // 1E27
    ExtendedFromBits(0x405c, 0x813f3978f8940984),  // 1E28
    ExtendedFromBits(0x405f, 0xa18f07d736b90be5),  // 1E29
    ExtendedFromBits(0x4062, 0xc9f2c9cd04674edf),  // 1E30
    ExtendedFromBits(0x4065, 0xfc6f7c4045812296),  // 1E31
};

// 1E32 to 1E480 in steps of 32: entry k - 1 is 1E(32·k).
inline constexpr std::array<Extended, 15> PowersOfTen32 = {
    ExtendedFromBits(0x4069, 0x9dc5ada82b70b59e),  // 1E32
    ExtendedFromBits(0x40d3, 0xc2781f49ffcfa6d5),  // 1E64
    ExtendedFromBits(0x413d, 0xefb3ab16c59b14a3),  // 1E96
    ExtendedFromBits(0x41a8, 0x93ba47c980e98ce0),  // 1E128
    ExtendedFromBits(0x4212, 0xb616a12b7fe617aa),  // 1E160
    ExtendedFromBits(0x427c, 0xe070f78d3927556b),  // 1E192
    ExtendedFromBits(0x42e7, 0x8a5296ffe33cc930),  // 1E224
    ExtendedFromBits(0x4351, 0xaa7eebfb9df9de8e),  // 1E256
    ExtendedFromBits(0x43bb, 0xd226fc195c6a2f8c),  // 1E288
    ExtendedFromBits(0x4426, 0x81842f29f2cce376),  // 1E320
    ExtendedFromBits(0x4490, 0x9fa42700db900ad2),  // 1E352
    ExtendedFromBits(0x44fa, 0xc4c5e310aef8aa17),  // 1E384
    ExtendedFromBits(0x4564, 0xf28a9c07e9b09c59),  // 1E416
    ExtendedFromBits(0x45cf, 0x957a4ae1ebf7f3d4),  // 1E448
    ExtendedFromBits(0x4639, 0xb83ed8dc0795a262),  // 1E480
};

// 1E512 to 1E4608 in steps of 512: entry m - 1 is 1E(512·m).
inline constexpr std::array<Extended, 9> PowersOfTen512 = {
    ExtendedFromBits(0x46a3, 0xe319a0aea60e91c7),  // 1E512
    ExtendedFromBits(0x4d48, 0xc976758681750c17),  // 1E1024
    ExtendedFromBits(0x53ed, 0xb2b8353b3993a7e4),  // 1E1536
    ExtendedFromBits(0x5a92, 0x9e8b3b5dc53d5de5),  // 1E2048
    ExtendedFromBits(0x6137, 0x8ca554c020a1f0a6),  // 1E2560
    ExtendedFromBits(0x67db, 0xf9895d25d88b5a8b),  // 1E3072
    ExtendedFromBits(0x6e80, 0xdd5dc8a2bf27f3f8),  // 1E3584
    ExtendedFromBits(0x7525, 0xc46052028a20979b),  // 1E4096
    ExtendedFromBits(0x7bca, 0xae3511626ed559f0),  // 1E4608
};

}  // namespace quendrel
