// Placeholder of the window; its own behaviour is built later.
#pragma once

#include "platform/Form.h"

class TWindowDevList : public TForm {
    Q_OBJECT
public:
    explicit TWindowDevList(QWidget* owner = nullptr);
    void FormCreate() override;
    void LoadLanguage() override;
};
