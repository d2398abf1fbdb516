#pragma once
// The local player's two radio sets, by what they are: the short-range set and the
// long-range set.

enum class RadioSet { ShortRange, LongRange };
