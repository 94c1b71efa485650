#pragma once

// Where the transfer picker is shown: a dialog over the softphone (desktop)
// or a bottom sheet over the full-screen call page (mobileCall).
enum class TransferPickerStyle { desktop, mobileCall };
