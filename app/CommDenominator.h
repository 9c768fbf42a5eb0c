// Placeholder of the window; its own behaviour is built later.
#pragma once

#include "platform/Form.h"

class TLowCommD : public TForm {
    Q_OBJECT
public:
    explicit TLowCommD(QWidget* owner = nullptr);
    void FormCreate() override;
    void LoadLanguage() override;
};
