#pragma once
// The buttons at the foot of a dialog, in a row on the right.
#include <initializer_list>

class QHBoxLayout;
class QPushButton;

QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons);
