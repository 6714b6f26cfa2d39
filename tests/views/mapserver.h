#pragma once

// A static-map service on the loopback for the tests: it answers every request with
// one canned reply (or stays silent), and the settings point the map at it.

#include "platform/core/settings.h"
#include "views/backgroundmap.h"

#include <QBuffer>
#include <QColor>
#include <QHostAddress>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline std::string PngBytes(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// A one-thread HTTP server on the loopback: it answers every request with one canned
// reply, or stays silent. It runs while the download's event loop runs.
class MapServer {
public:
    MapServer()
    {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_buffer += socket->readAll().toStdString();
                    if (m_buffer.find("\r\n\r\n") == std::string::npos || m_silent)
                        return;
                    requests.push_back(m_buffer.substr(0, m_buffer.find("\r\n")));
                    m_buffer.clear();
                    const std::string head = "HTTP/1.0 " + status + "\r\nContent-Type: image/png\r\nContent-Length: " +
                                             std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
                    socket->write(QByteArray::fromStdString(head + body));
                    socket->disconnectFromHost();
                });
            }
        });
    }
    int Port() const { return m_server.serverPort(); }
    void Silent() { m_silent = true; }

    std::string status = "200 OK";
    std::string body;
    std::vector<std::string> requests;

private:
    QTcpServer m_server;
    std::string m_buffer;
    bool m_silent = false;
};

inline void PointSettingsAt(int port, const std::string& key = "testkey")
{
    platform::Settings s;
    s.WriteString(CBackgroundMap::kSchemeKey, "http");
    s.WriteString(CBackgroundMap::kHostKey, "127.0.0.1");
    s.WriteInt(CBackgroundMap::kPortKey, port);
    s.WriteString(CBackgroundMap::kKeyKey, key);
    s.Flush();
}

