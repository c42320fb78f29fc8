#pragma once
// Hands work from GStreamer's threads to the UI thread.
//
// GStreamer calls back on its streaming and signalling threads. Nothing there touches
// Qt state: a callback posts a function to the target object, which runs it on the
// thread the object lives on. `detach()` (called by the target before it goes) makes
// later posts do nothing; posts already queued go with the target when it is deleted.

#include <QMetaObject>
#include <QObject>

#include <glib-object.h>

#include <memory>
#include <mutex>
#include <utility>

class GstUiBridge {
public:
    explicit GstUiBridge(QObject* target) : m_target(target) {}

    template <class F> void post(F&& fn)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_target)
            QMetaObject::invokeMethod(m_target, std::forward<F>(fn), Qt::QueuedConnection);
    }

    void detach()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_target = nullptr;
    }

private:
    std::mutex m_mutex;
    QObject* m_target;
};

using GstUiBridgePtr = std::shared_ptr<GstUiBridge>;

// A heap copy of the bridge handle for GLib user data, freed by `freeBridgeHandle`.
inline gpointer newBridgeHandle(const GstUiBridgePtr& bridge)
{
    return new GstUiBridgePtr(bridge);
}
inline void freeBridgeHandle(gpointer data)
{
    delete static_cast<GstUiBridgePtr*>(data);
}
inline void freeBridgeClosure(gpointer data, GClosure*)
{
    freeBridgeHandle(data);
}
inline GstUiBridge& bridgeOf(gpointer data)
{
    return **static_cast<GstUiBridgePtr*>(data);
}
