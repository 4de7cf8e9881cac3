#pragma once

#include <utility>
#include <vector>

#include <QString>

class QWidget;

// Every text a user can read in a window: its caption, and for each widget below it the caption,
// title, tool tip, status tip, placeholder, tab texts, list and box items and header sections;
// menus and their actions too. Each text comes with the place it was found ("window/widget:kind").
using InterfaceTexts = std::vector<std::pair<QString, QString>>;
InterfaceTexts CollectInterfaceTexts(QWidget* window);

bool HasCyrillic(const QString& text);
