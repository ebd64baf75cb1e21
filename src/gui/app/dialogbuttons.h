#pragma once

class QDialog;
class QDialogButtonBox;

namespace tovana {

// "확인" and "취소" that accept and reject `dialog`, for the dialogs that keep or drop an edit.
QDialogButtonBox *okCancelButtons(QDialog *dialog);

} // namespace tovana
