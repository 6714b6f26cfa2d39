#pragma once

class QWidget;

// The frame that holds a data view (the child frame implements it): the view restores
// and stores the frame's placement and has the frame's channel button show the channel.
class CDataViewFrame {
public:
    virtual QWidget* GetFrameWindow() = 0;
    // The channel button's picture: channel 0 or 1.
    virtual void SetChannelImage(int channel) = 0;

protected:
    ~CDataViewFrame() = default;
};
