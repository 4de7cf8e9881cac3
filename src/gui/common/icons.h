#pragma once

#include <QIcon>

// The program's own tool-bar pictures, painted as vectors so they stay sharp at any scaling.
enum class IconKind {
    NewFile,
    OpenFile,
    SaveFile,
    SaveAsText,
    ControlPanel,
    RecordPanel,
    ScalePanel,
    Skins,
    Help,
    Exit,
    Start,
    Stop,
    FirstPage,
    PreviousPage,
    NextPage,
    LastPage,
    ZoomIn,
    ZoomOut,
    ZoomInVertical,
    ZoomOutVertical,
    ZoomOnePage,
    ZoomInit,
    StartRecord,
    ViewData,
    Debug,
    Program,
};

QIcon MakeIcon(IconKind kind);
