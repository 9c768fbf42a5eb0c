// The form of a tool window: a top-level window that exists for the whole run
// and is only shown and hidden. Closing it hides it. Windows derive from it
// and override the handlers they have.
#pragma once

#include <QFont>
#include <QWidget>
#include <atomic>

class QGroupBox;
class QLabel;

// A label of a form, named after its component and captioned with its name
// until the language file sets its caption.
QLabel* NewNamedLabel(QWidget* parent, const char* name, int left, int top);

// A group box of a form, named after its component and captioned with its
// name until the language file sets its caption. It is drawn as the form
// library draws one: the frame line runs through the middle of the caption,
// so children placed by the design's coordinates lie inside the frame.
QGroupBox* NewGroupBox(QWidget* parent, const char* name, const QRect& geometry);
// The area within a group box's frame lines, in the box's coordinates.
QRect GroupBoxInside(const QGroupBox* box);

// A fixed text that the fallback for the design's face makes wider than the
// design left room for: condensed just enough that the label's text ends
// left of `right` (in its parent's coordinates).
void CondenseToFit(QLabel* label, int right);

class TForm : public QWidget {
    Q_OBJECT
public:
    // `formName` is the form variable's text (object name, design caption);
    // `className` the window class the form stands for.
    TForm(const QString& formName, const QString& className, QWidget* owner = nullptr);

    // Runs right after construction, before the next window is created.
    virtual void FormCreate() {}
    // Loads the captions from the window's language file (windows that have one).
    virtual void LoadLanguage() {}

    // Makes the window visible and brings it to the front.
    void ShowForm();
    // Whether the window is showing; safe to read from any thread.
    bool IsShowing() const { return m_showing.load(); }
    QString ClassName() const { return m_className; }

    void SetClientSize(int width, int height);
    // A single fixed border with only the close box, and this client size.
    void SetFixedBorder(int clientWidth, int clientHeight);
    // The first time the window shows, it is centred over the main form.
    void CenterOverMainFormOnFirstShow() { m_centerOnFirstShow = true; }
    // The main form (set by the main window). Windows created afterwards are
    // owned by it: separate windows that stay above it, as owned forms do.
    static void SetMainForm(QWidget* mainForm);
    // Centres the window over `other` (or the screen when null).
    void CenterOver(const QWidget* other);

    // The window's frame on the screen as the window system has it (a
    // widget's own frame geometry can lag behind the window manager's frame).
    QRect WindowFrame() const;

    // The top-left of a window frame of `frameSize` at `wanted`, moved just
    // enough to lie wholly within `area` (as far as it fits).
    static QPoint FitIntoArea(QPoint wanted, QSize frameSize, const QRect& area);

    // A font by the design's pixel height, falling back to the system's sans serif.
    static QFont DesignFont(int pixelHeight, bool bold = false);

protected:
    // The window type of this form: a window owned by the main form is a
    // dialog to the window manager, which keeps it above its owner.
    Qt::WindowType FormWindowType() const;

    virtual void FormActivate() {}
    virtual void FormShow() {}
    virtual void FormClose() {}  // runs before the window hides

    void showEvent(QShowEvent* event) override;
    // A window that the window manager minimises or unmaps still counts as
    // showing; only hiding it ends that.
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // A press on the window, seen before any of its widgets sees it.
    void WindowPressed();

    QString m_className;
    std::atomic<bool> m_showing{false};
    bool m_centerOnFirstShow = false;
    bool m_placed = false;
    // The activation that a click on the window asks for has been handled
    // ahead of the click; the activation itself, when it comes, runs nothing.
    bool m_activatedAheadOfClick = false;
    QObject* m_pressWatch = nullptr;
};
