#ifndef LATLONGEDIT_H
#define LATLONGEDIT_H

#include <QLineEdit>

// One-line field for a latitude or a longitude. Shows the angle in one of
// the three coordinate formats and reads typed degrees, minutes and seconds
// ("D" may stand for the degree sign) back as signed decimal degrees.
class LatLongEdit : public QLineEdit
{
public:
    explicit LatLongEdit(QWidget *parent = nullptr);
    ~LatLongEdit() override;

    void setLongitude(int flag);
    int mode() const;
    void setMode(int mode);
    void setValue(double degrees);
    double value();
    void normalizeText();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    int longitude = 0;
    int displayMode = 0;
    int timerId = 0;
};

#endif
