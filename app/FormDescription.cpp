// TForm1's form description: the one place its controls and settings are written down.

#include "app/FormDescription.h"

namespace plavun::app {
namespace {

using enum ControlKind;

// Lays out the window as one flat table of controls plus a record of form settings, both
// compile-time constants handed out through a single accessor. The control tree exists only in the
// Parent names: a row with an empty Parent sits on the form, and the others name the group box
// that holds them. Positions and tab orders count within the parent, so RzCheckList1 at top 16
// inside RzGroupBox2 at top 96 lies 112 pixels down the form. The TForm1 constructor finds
// controls by these names, so a renamed row must be renamed there too.
constexpr ControlDescription kControls[] = {
    {"RzGroupBox1", GroupBox, "", 0, 0, 377, 89, " Nastavenia:", "", 20, 0, false},
    {"RzButtonEdit1", ButtonEdit, "RzGroupBox1", 8, 16, 361, 21, "",
     "Vyberte si kontrolovaný adresár.\r\nStlačením tlačidla s tromi bodkami\r\n"
     "(alebo stlačením klávesy F2)\r\nsi tento adresár môžete nalistovať.",
     20, 0, false},
    {"RzCheckBox1", CheckBox, "RzGroupBox1", 8, 40, 257, 17,
     "Prehľadávať aj &podadresáre zadaného adresára", "Chcete prehľadávať aj podadresáre?", 20, 1,
     false},
    {"RzCheckBox2", CheckBox, "RzGroupBox1", 8, 64, 121, 17, "Kontrolovať sú&bory",
     "Chcete kontrolovať názvy súborov?", 20, 2, true},
    {"RzCheckBox3", CheckBox, "RzGroupBox1", 208, 64, 129, 17, "Kontrolovať &adresáre",
     "Chcete kontrolovať názvy adresárov?", 20, 3, true},
    {"RzGroupBox2", GroupBox, "", 0, 96, 377, 241, " Výsledok:", "", 30, 1, false},
    {"RzCheckList1", CheckList, "RzGroupBox2", 8, 16, 361, 217, "",
     "Zaškrtnuté názvy súborov budú premenované a v ich názvoch bude odstránená diakritika", 30, 0,
     false},
    {"RzGroupBox3", GroupBox, "", 0, 344, 377, 41, "", "", 40, 2, false},
    {"RzButton1", Button, "RzGroupBox3", 8, 10, 113, 25, "&Skontrolovať adresár",
     "Stlačte ak chcete skontrolovať zadaný adresár na výskyt súborov, ktoré v názve "
     "obsahujú diakritiku",
     0, 0, false},
    {"RzButton2", Button, "RzGroupBox3", 128, 10, 121, 25, "P&remenovať označené",
     "Stlačte ak chcete označené (zaškrtnuté) súbory premenovať a tak z nich odstrániť "
     "diakritiku",
     0, 1, false},
    {"RzButton3", Button, "RzGroupBox3", 256, 10, 113, 25, "&Ukončiť program",
     "Stlačte ak chcete ukončiť tento skvelý program", 0, 2, false},
};

// Controls is a span over the table above, so an added row is included without a count to update.
// The client size matches the group boxes: the last one starts at 344 and is 41 high, which gives
// 385.
constexpr FormDescription kForm1{
    .Name = "Form1",
    .Caption = "Plavun 1.0",
    .Left = 338,
    .Top = 139,
    .ClientWidth = 377,
    .ClientHeight = 385,
    .FontName = "Tahoma",
    .FontPoints = 8,
    .Controls = kControls,
    .ScannerRecursive = false,
    .HintPause = 500,
    .HintShortPause = 50,
    .HintHidePause = 2500,
    .HintCaptionWidth = 250,
    .CheckListItemHeight = 15,
    .AltButtonSize = 17,
    .BrowseCaptionTitle = "Výber adresára",
    .BrowseCaption =
        "Vyberte si prosím adresár, v ktorom budú\r\nvyhľadané súbory s diakritikou v názve.",
    .BrowseStartFolder = "bfoMyComputer",
    .BrowseOptions = "doStatusText|doShowPath|doEnableOK",
    .ApplicationTitle = "Plavun",
    .HelpFile = "plavun.hlp",
};

} // namespace

// The reference and every text view in it stay valid for the whole run, since they point at
// constants and string literals.
const FormDescription& Form1Description() {
    return kForm1;
}

} // namespace plavun::app
