// Test tool: the server's client threads in this process. Each scene is a fake scene on one end
// of a loopback connection, and serve_client runs on the server's end with a record as the
// accept thread makes it, sharing one "execSemaphore" and the process's controller pointer with
// the other scenes of the same ClientThreads. The controller comes from the factory hook that
// the test installs, so a test drives the dispatch paths with a controller of its choosing (a
// fake one, or the real controller's factory).
//
// The shutdown flag is never set here. At the end every client thread is ended (its scene
// closes the connection), the controller is deleted and the hooks are put back.
#pragma once

#include <cstdint>
#include <memory>
#include <thread>

#include "runtime/my_semaphore.h"
#include "server/client_record.h"
#include "tests/server/loopback_scene.h"

class Controller_Server;

// One scene and the client thread that serves it.
class ServedScene {
  public:
    ServedScene(std::unique_ptr<LoopbackScene> scene, mySemaphore& cout, mySemaphore& exec);
    // Closes the scene's end when the thread still runs, and waits for the thread.
    ~ServedScene();

    ServedScene(const ServedScene&) = delete;
    ServedScene& operator=(const ServedScene&) = delete;

    // The fake scene; its server() is the end that the controller is pointed at while it
    // serves this scene.
    LoopbackScene& scene() { return *scene_; }

    // Whether the client thread has ended (its record's event is set) within the time.
    bool endsWithin(uint32_t milliseconds);

  private:
    std::unique_ptr<LoopbackScene> scene_;
    ClientRecord record_;
    std::thread thread_;
};

// The server's side of a test: a loopback listener, "coutSemaphore" and "execSemaphore", and the
// factory hook for the life of the object.
class ClientThreads {
  public:
    explicit ClientThreads(Controller_Server* (*factory)());
    // Deletes the controller and puts the hooks back.
    // REQUIRES: every ServedScene of this object has been destroyed.
    ~ClientThreads();

    ClientThreads(const ClientThreads&) = delete;
    ClientThreads& operator=(const ClientThreads&) = delete;

    // A new scene with its client thread running.
    std::unique_ptr<ServedScene> connect();

  private:
    LoopbackListener listener_;
    mySemaphore cout_;
    mySemaphore exec_;
};
