#pragma once
// The peers a radio hears, by client id, with the voice each comes in.

#include "host/client_table.h"
#include "radio/radio_voice.h"

using ReceiverTable = ClientTable<RadioVoice>;
