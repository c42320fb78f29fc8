#pragma once
// Letting go of large immutable records away from the UI thread. A full room state holds
// thousands of texts (its log, its chat); freeing one as the next is shown cost the window a
// sixth of its time in a stream of such states. Only what nobody else holds is handed over.

#include <memory>
#include <vector>

// Lets `held` go on a worker thread when this is its last owner; otherwise only drops it here.
void releaseOnWorker(std::shared_ptr<const void> held);

// Holds what a step replaces and lets it go on the worker when the step ends, whichever way.
class ReleasedOnWorker {
public:
    template <class... T>
    explicit ReleasedOnWorker(std::shared_ptr<T>... held)
        : m_held{std::shared_ptr<const void>(std::move(held))...}
    {
    }
    ~ReleasedOnWorker()
    {
        for (std::shared_ptr<const void>& held : m_held)
            releaseOnWorker(std::move(held));
    }
    ReleasedOnWorker(const ReleasedOnWorker&) = delete;
    ReleasedOnWorker& operator=(const ReleasedOnWorker&) = delete;

private:
    std::vector<std::shared_ptr<const void>> m_held;
};

// How many were handed to the worker in this run (tests).
int releasedOnWorkerCount();
