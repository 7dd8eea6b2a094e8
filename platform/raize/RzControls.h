#pragma once
// Stand-ins for the Raize Components controls the main window is built from: thin
// classes over Qt widgets with the flat looks the window wants. Each constructor has
// the (QWidget* parent) form that Qt Designer forms use.

#include "RzButton.h"
#include "RzButtonEdit.h"
#include "RzCheckBox.h"
#include "RzCheckList.h"
#include "RzGroupBox.h"
