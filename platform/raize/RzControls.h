#pragma once
// Stand-ins for the Raize Components controls the main window is built from: thin
// classes over Qt widgets with the flat looks the window wants. Each constructor has
// the (QWidget* parent) form that Qt Designer forms use.

#include "raize/RzButton.h"
#include "raize/RzButtonEdit.h"
#include "raize/RzCheckBox.h"
#include "raize/RzCheckList.h"
#include "raize/RzGroupBox.h"
