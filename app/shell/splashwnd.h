#pragma once

#include <QPixmap>
#include <QWidget>

class QEvent;
class QPaintEvent;
class QTimerEvent;

// The start-up picture: a frameless window centred on the screen that goes after a few
// seconds or at the first key press or mouse click, which it swallows.
class CSplashWnd : public QWidget {
    Q_OBJECT
public:
    ~CSplashWnd() override;

    static void EnableSplashScreen(bool enable);
    static void ShowSplashScreen(QWidget* parent);
    // True when a splash was up and took `event` (it is hidden then).
    static bool PreTranslateAppMessage(QEvent* event);

    // The window while it exists, else null.
    static CSplashWnd* Current() { return c_pSplashWnd; }
    // How long the splash stays up, in milliseconds; 4000 unless tests shorten it.
    static void SetTimerInterval(int milliseconds);

    void HideSplashScreen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    explicit CSplashWnd(QWidget* parent);
    bool Create(QWidget* parent);
    void OnCreate();
    void OnPaint();
    void OnTimer();

    QPixmap m_bitmap;
    int m_nTimer = 0;

    static bool c_bShowSplashWnd;
    static CSplashWnd* c_pSplashWnd;
    static int c_nElapse;
};
