// Placeholder of the window; its own behaviour is built later.
#pragma once

#include "platform/Form.h"

class TWindowEditVal : public TForm {
    Q_OBJECT
public:
    explicit TWindowEditVal(QWidget* owner = nullptr);
    void FormCreate() override;
    void LoadLanguage() override;
    void LoadHint() {}
};
