#pragma once

// The tags the GSM Configuration dialog's tests name: the status registers, the provider text
// and the disconnect rule's registers.
inline constexpr const char* kGsmDialogTags = R"(editor 0
tag (Global) SignalLevel INT %R100
tag (Global) NetworkState INT %R110 40
tag (Global) Provider BYTE %B0 16
tag (Global) DropTrigger BOOL %M20
tag (Global) ResumeAfter INT %R120
)";
