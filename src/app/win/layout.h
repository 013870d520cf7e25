// Where each control of the window stands, in twips (1440 to the inch), in tab order.
#pragma once

#include <array>

#include "app/texts.h"
#include "app/win/control_ids.h"

namespace tarnwick {

enum class ControlKind { kFrame, kLabel, kInfoLabel, kTextField, kButton };

// One row of the table. Positions already include the frame's offset, so a reader of the table
// must not add it again.
struct ControlLayout {
    int id;
    ControlKind kind;
    const wchar_t* caption;
    int left, top, width, height;  // relative to the client area
    bool sizeToText;
};

// The frame stands at (120, 120); the controls inside it are placed relative to it.
constexpr int kFrameLeft = 120;
// The frame's own row repeats 120, 120 as plain numbers; moving the frame means changing both.
constexpr int kFrameTop = 120;

// At 96 dpi a pixel is 15 twips, so the client area is 572 by 226 pixels.
constexpr int kClientWidth = 8580;
constexpr int kClientHeight = 3390;

// The order of the rows matters, as it is the tab order. The array's size is fixed at 12: a row
// too many does not compile, but a missing one leaves a zeroed entry with a null caption. The info
// labels take four consecutive ids from kLblInfo0. The folder field ends at 120 + 1200 + 4650 =
// 5970, exactly where the browse button begins, and the cancel button ends level with the frame,
// at 3150.
inline constexpr std::array<ControlLayout, 12> kLayout = {{
    {controls::kFraUpdateServer, ControlKind::kFrame, texts::kFrameCaption, 120, 120, 6300, 3030,
     false},
    {controls::kLblUpdateFolder, ControlKind::kLabel, texts::kFolderLabel, kFrameLeft + 150,
     kFrameTop + 375, 765, 195, true},
    {controls::kTxtUpdateFolder, ControlKind::kTextField, L"", kFrameLeft + 1200, kFrameTop + 330,
     4650, 300, false},
    {controls::kCmdBrowse, ControlKind::kButton, texts::kBrowseCaption, kFrameLeft + 5850,
     kFrameTop + 330, 300, 300, false},
    {controls::kLblInfo0, ControlKind::kInfoLabel, texts::kInfo0, kFrameLeft + 150, kFrameTop + 825,
     6000, 390, false},
    {controls::kLblInfo0 + 1, ControlKind::kInfoLabel, texts::kInfo1, kFrameLeft + 150,
     kFrameTop + 1380, 6000, 195, false},
    {controls::kLblInfo0 + 2, ControlKind::kInfoLabel, texts::kInfo2, kFrameLeft + 150,
     kFrameTop + 1740, 6000, 390, false},
    {controls::kLblInfo0 + 3, ControlKind::kInfoLabel, texts::kInfo3, kFrameLeft + 150,
     kFrameTop + 2295, 6000, 585, false},
    {controls::kCmdSetup, ControlKind::kButton, texts::kSetupCaption, 6600, 240, 1815, 345, false},
    {controls::kCmdReset, ControlKind::kButton, texts::kResetCaption, 6600, 630, 1815, 345, false},
    {controls::kCmdCopy, ControlKind::kButton, texts::kCopyCaption, 6600, 1110, 1815, 345, false},
    {controls::kCmdCancel, ControlKind::kButton, texts::kCancelCaption, 6600, 2805, 1815, 345,
     false},
}};

}  // namespace tarnwick
