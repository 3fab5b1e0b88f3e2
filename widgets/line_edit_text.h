// What a screen reader reads of a line edit: its text as Qt's own interface gives it, but with the
// pieces a screen reader asks for on every caret move answered by textSpan (text_boundaries.h),
// which always returns (Qt 6.4's answer to a word question never does), and the whole text as one
// run of attributes (Qt 6.4's empty runs make a screen reader drop the last character).
#pragma once

class QAccessibleInterface;
class QLineEdit;

namespace quarnel {

QAccessibleInterface* lineEditTextInterface(QLineEdit* edit);

}  // namespace quarnel
