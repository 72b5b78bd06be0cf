// The document sheet's option items: packing the whole item tree from the
// instance's devmode, and writing the items' selections back into a devmode.
#pragma once

#include "ui/document/write_back.h"
#include "ui/framework/uidata.h"

// The document sheet's packing function for PrepareDataForCommonUi: every
// item in its order, each selection taken from the instance's devmode. FALSE
// only when an allocation fails.
BOOL PackDocumentPropertyItems(ITEMPACK* pPack);

// UnpackDocumentPropertiesItems (ui/document/write_back.h) writes the items back.

namespace psui::ui::docitem {

// Item identifiers of the document sheet (OPTITEM.UserData).
constexpr ULONG_PTR Orientation = 10;
constexpr ULONG_PTR Scale = 11;
constexpr ULONG_PTR Copies = 12;
constexpr ULONG_PTR ColorModel = 13;
constexpr ULONG_PTR Duplex = 14;
constexpr ULONG_PTR TrueType = 15;
constexpr ULONG_PTR Mirror = 17;
constexpr ULONG_PTR Negative = 18;
constexpr ULONG_PTR BlackText = 19;
constexpr ULONG_PTR PageIndependence = 20;
constexpr ULONG_PTR CompressBitmaps = 21;
constexpr ULONG_PTR EdgeSmoothing = 22;
constexpr ULONG_PTR Resolution = 25;
constexpr ULONG_PTR InputSlot = 26;
constexpr ULONG_PTR OutputBin = 27;
constexpr ULONG_PTR Halftone = 28;
constexpr ULONG_PTR PageSizePolicy = 29;
constexpr ULONG_PTR AdvStaple = 30;
constexpr ULONG_PTR Jog = 31;
constexpr ULONG_PTR TraySwitch = 32;
constexpr ULONG_PTR TonerSaver = 33;
constexpr ULONG_PTR FormName = 34;
constexpr ULONG_PTR BookletFold = 35;
constexpr ULONG_PTR ScaleToFit = 37;
constexpr ULONG_PTR BookletSheets = 38;
constexpr ULONG_PTR BookletInnerMargin = 39;
constexpr ULONG_PTR BookletStockThickness = 40;
constexpr ULONG_PTR CoverPage = 41;
constexpr ULONG_PTR InsertPage = 42;
constexpr ULONG_PTR PhysPaperSize = 43;
constexpr ULONG_PTR PhysOrientation = 44;
constexpr ULONG_PTR PageBorder = 45;
constexpr ULONG_PTR FirstPageNumber = 46;
constexpr ULONG_PTR LastPageNumber = 47;
constexpr ULONG_PTR MarginExchange = 48;
constexpr ULONG_PTR MarginTop = 49;
constexpr ULONG_PTR MarginBottom = 50;
constexpr ULONG_PTR MarginLeft = 51;
constexpr ULONG_PTR MarginRight = 52;
constexpr ULONG_PTR NupRows = 53;
constexpr ULONG_PTR NupCols = 54;
constexpr ULONG_PTR NupRowSpacing = 55;
constexpr ULONG_PTR NupColSpacing = 56;
constexpr ULONG_PTR MultiImageMode = 57;
constexpr ULONG_PTR NupPageOrder = 58;
constexpr ULONG_PTR EodType = 60;
constexpr ULONG_PTR EodPosition = 61;
constexpr ULONG_PTR MediaType = 63;
constexpr ULONG_PTR RestoreDefaults = 64;
constexpr ULONG_PTR HeaderPage = 65;
constexpr ULONG_PTR FirstPageTray = 66;
constexpr ULONG_PTR TrailerPage = 67;
constexpr ULONG_PTR ColorHalftoneMode = 69;
constexpr ULONG_PTR HalftoneText = 70;
constexpr ULONG_PTR HalftoneLineArt = 71;
constexpr ULONG_PTR HalftoneImage = 72;
constexpr ULONG_PTR CrdMode = 73;
constexpr ULONG_PTR CrdText = 74;
constexpr ULONG_PTR CrdLineArt = 75;
constexpr ULONG_PTR CrdImage = 76;
constexpr ULONG_PTR CrdRgbSource = 77;
constexpr ULONG_PTR IccColorMatch = 78;
constexpr ULONG_PTR IccRgbSource = 79;
constexpr ULONG_PTR IccSimulation = 80;


// Identifiers stay below this; the table finds a row by identifier in one step.
constexpr ULONG_PTR IdLimit = 81;

// The items of the PPD's own features: FirstPpdFeature + the feature's
// index, up to (not including) ITEMID_LIMIT.
constexpr ULONG_PTR FirstPpdFeature = 0x1000;

}  // namespace psui::ui::docitem

namespace psui::ui {

// What writing items back collects: the public fields that mirror PPD
// features (DM_* bits, refreshed in aFeatures once at the end), and the
// constraint question's answer (0xFFFF: nothing the constraints involve).
struct ItemWriter {
    UIDATA* ui;
    DRVDEVMODE* pdm;
    DWORD mask = 0;
    WORD result = 0xFFFF;
};

using PackItemFn = BOOL (*)(ITEMPACK* pPack, DRVDEVMODE* pdm);
// Writes the item's selection into the writer's devmode; never asks the user.
using WriteItemFn = void (*)(ItemWriter& w, const OPTITEM& item);

constexpr WORD kNoBuiltinFeature = 0xFFFF;

// How an item's choices stand for the options of its PPD feature.
enum class Choices : BYTE {
    NotOptions,      // the item shows the feature, but its choices are its own
    Options,         // choice k is option k (for Duplex, Resolution and the
                     // paper list: the option its keyword, dpi or paper names)
    AfterAutomatic,  // choice 0 is automatic selection, choice k option k - 1
};

// One item of the document sheet, in sheet order. Headings have no
// identifier and write nothing. An item that stands for a built-in PPD
// feature (UIGRP_*) keeps that feature off the list of the PPD's own
// features, and unless its choices are its own they are marked by the
// feature's constraints. The row of FirstPpdFeature packs and writes every
// item of the PPD's own features.
struct DocumentItem {
    ULONG_PTR id;
    PackItemFn pack;
    WriteItemFn write;
    WORD builtinFeature = kNoBuiltinFeature;
    Choices choices = Choices::NotOptions;
};

// The row of an item identifier, null for anything else (headings, other
// sheets' items).
const DocumentItem* FindDocumentItem(ULONG_PTR id);

// The PPD feature index of an item of the PPD's own features, or 0xFFFF.
WORD PpdFeatureOfItem(ULONG_PTR id);

}  // namespace psui::ui
