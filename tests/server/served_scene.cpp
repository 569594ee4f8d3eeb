/*
 * Runs serve_client on its own thread for each fake scene, with a ClientRecord built as the accept
 * thread builds it. A scene counts as over once its record's event is set; the destructor and
 * endsWithin both check that event.
 */
#include "tests/server/served_scene.h"

#include "platform/wait.h"
#include "runtime/my_event.h"
#include "server/process_state.h"
#include "server/tcp_server.h"

ServedScene::ServedScene(std::unique_ptr<LoopbackScene> scene, mySemaphore& cout, mySemaphore& exec)
    : scene_(std::move(scene)),
      record_(&scene_->server(), &cout, &exec, &controllerInstance, scene_->peerName()) {
    // As the accept thread does: the thread is counted before it starts and uncounts itself.
    liveThreadCount.fetch_add(1);
    thread_ = std::thread(serve_client, &record_);
}

ServedScene::~ServedScene() {
    // The scene is closed only while the thread still runs, so serve_client sees the connection
    // end and the join does not wait on a live connection.
    if (!record_.getEvent()->waitForEvent()) {
        scene_->close();
    }
    thread_.join();
}

bool ServedScene::endsWithin(uint32_t milliseconds) {
    // Polls every 5 ms. waited counts the sleeps, not elapsed time, so the real wait can exceed
    // the limit.
    for (uint32_t waited = 0; !record_.getEvent()->waitForEvent(); waited += 5) {
        if (waited >= milliseconds) {
            return false;
        }
        platform::sleep_ms(5);
    }
    return true;
}

ClientThreads::ClientThreads(Controller_Server* (*factory)())
    : cout_("coutSemaphore"), exec_("execSemaphore") {
    controllerHooks.factory = factory;
    controllerHooks.startup = nullptr;
}

ClientThreads::~ClientThreads() {
    {
        mySemaphoreLock lock(exec_);
        deleteController();
    }
    controllerHooks = controllerHookSlots{};
}

std::unique_ptr<ServedScene> ClientThreads::connect() {
    return std::make_unique<ServedScene>(listener_.connect(), cout_, exec_);
}
