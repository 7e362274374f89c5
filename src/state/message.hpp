#pragma once
// Every change of the application state is one of these messages, applied
// by the dispatcher on the UI thread. The index in the variant is the
// kind's number.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "devices/change_watcher.hpp"
#include "devices/records.hpp"
#include "devices/service.hpp"
#include "platform/channel.hpp"
#include "platform/result.hpp"
#include "state/notice.hpp"
#include "state/scanned_page.hpp"
#include "state/snapshot.hpp"

namespace app {

// What a finished recognition found on a page.
struct RecognitionText {
  std::optional<std::string> recognized_text;
  std::string status_text;
  friend bool operator==(const RecognitionText&, const RecognitionText&) = default;
};

// A feeder batch under way: set to stop it after the page in flight. The
// pointer is also the batch's identity, so that the pages of a batch that
// belongs to an earlier document find nothing to join.
using ScanBatchId = std::shared_ptr<std::atomic<bool>>;

namespace msg {

struct Refresh {
  static constexpr std::string_view kind_name = "Refresh";
  friend bool operator==(const Refresh&, const Refresh&) = default;
};
struct ReturnToDashboard {
  static constexpr std::string_view kind_name = "ReturnToDashboard";
  friend bool operator==(const ReturnToDashboard&, const ReturnToDashboard&) = default;
};
struct OpenQueue {
  static constexpr std::string_view kind_name = "OpenQueue";
  friend bool operator==(const OpenQueue&, const OpenQueue&) = default;
};
struct OpenHistory {
  static constexpr std::string_view kind_name = "OpenHistory";
  friend bool operator==(const OpenHistory&, const OpenHistory&) = default;
};
struct OpenDiagnostics {
  static constexpr std::string_view kind_name = "OpenDiagnostics";
  friend bool operator==(const OpenDiagnostics&, const OpenDiagnostics&) = default;
};
struct DiscoverPrinters {
  static constexpr std::string_view kind_name = "DiscoverPrinters";
  friend bool operator==(const DiscoverPrinters&, const DiscoverPrinters&) = default;
};
struct DiscoveryFinished {
  static constexpr std::string_view kind_name = "DiscoveryFinished";
  devices::ListResult<devices::DiscoveredPrinter> result;
  friend bool operator==(const DiscoveryFinished&, const DiscoveryFinished&) = default;
};
struct AddPrinter {
  static constexpr std::string_view kind_name = "AddPrinter";
  devices::DiscoveredPrinter printer;
  friend bool operator==(const AddPrinter&, const AddPrinter&) = default;
};
struct OpenPrinter {
  static constexpr std::string_view kind_name = "OpenPrinter";
  std::string queue;
  friend bool operator==(const OpenPrinter&, const OpenPrinter&) = default;
};
struct SetDefaultPrinter {
  static constexpr std::string_view kind_name = "SetDefaultPrinter";
  std::string queue;
  friend bool operator==(const SetDefaultPrinter&, const SetDefaultPrinter&) = default;
};
struct SetPrinterEnabled {
  static constexpr std::string_view kind_name = "SetPrinterEnabled";
  std::string queue;
  bool enabled = false;
  friend bool operator==(const SetPrinterEnabled&, const SetPrinterEnabled&) = default;
};
struct AskCancelJob {
  static constexpr std::string_view kind_name = "AskCancelJob";
  std::string job_id;
  friend bool operator==(const AskCancelJob&, const AskCancelJob&) = default;
};
struct CancelJob {
  static constexpr std::string_view kind_name = "CancelJob";
  std::string job_id;
  friend bool operator==(const CancelJob&, const CancelJob&) = default;
};
struct RetryJob {
  static constexpr std::string_view kind_name = "RetryJob";
  std::string job_id;
  friend bool operator==(const RetryJob&, const RetryJob&) = default;
};
struct OperationFinished {
  static constexpr std::string_view kind_name = "OperationFinished";
  Notice notice;
  // The job made for a document sent from the window: its printing is what
  // the user expects, not news to be told outside the window.
  std::optional<std::string> printed_job{};
  friend bool operator==(const OperationFinished&, const OperationFinished&) = default;
};
struct PrintDocument {
  static constexpr std::string_view kind_name = "PrintDocument";
  friend bool operator==(const PrintDocument&, const PrintDocument&) = default;
};
struct ChoosePrinter {
  static constexpr std::string_view kind_name = "ChoosePrinter";
  std::string queue;
  friend bool operator==(const ChoosePrinter&, const ChoosePrinter&) = default;
};
struct SubmitPrint {
  static constexpr std::string_view kind_name = "SubmitPrint";
  friend bool operator==(const SubmitPrint&, const SubmitPrint&) = default;
};
struct CancelPrint {
  static constexpr std::string_view kind_name = "CancelPrint";
  friend bool operator==(const CancelPrint&, const CancelPrint&) = default;
};
struct OpenScan {
  static constexpr std::string_view kind_name = "OpenScan";
  friend bool operator==(const OpenScan&, const OpenScan&) = default;
};
struct SelectScanner {
  static constexpr std::string_view kind_name = "SelectScanner";
  std::string scanner_id;
  friend bool operator==(const SelectScanner&, const SelectScanner&) = default;
};
struct StartScan {
  static constexpr std::string_view kind_name = "StartScan";
  friend bool operator==(const StartScan&, const StartScan&) = default;
};
struct ScanFinished {
  static constexpr std::string_view kind_name = "ScanFinished";
  platform::Result<ScannedPage> outcome;
  friend bool operator==(const ScanFinished&, const ScanFinished&) = default;
};
struct SaveScannedPage {
  static constexpr std::string_view kind_name = "SaveScannedPage";
  friend bool operator==(const SaveScannedPage&, const SaveScannedPage&) = default;
};
struct SaveScannedDocument {
  static constexpr std::string_view kind_name = "SaveScannedDocument";
  friend bool operator==(const SaveScannedDocument&, const SaveScannedDocument&) = default;
};
struct CopyRecognizedText {
  static constexpr std::string_view kind_name = "CopyRecognizedText";
  friend bool operator==(const CopyRecognizedText&, const CopyRecognizedText&) = default;
};
struct ScanAnotherPage {
  static constexpr std::string_view kind_name = "ScanAnotherPage";
  friend bool operator==(const ScanAnotherPage&, const ScanAnotherPage&) = default;
};
struct PreviousPage {
  static constexpr std::string_view kind_name = "PreviousPage";
  friend bool operator==(const PreviousPage&, const PreviousPage&) = default;
};
struct NextPage {
  static constexpr std::string_view kind_name = "NextPage";
  friend bool operator==(const NextPage&, const NextPage&) = default;
};
struct MovePageEarlier {
  static constexpr std::string_view kind_name = "MovePageEarlier";
  friend bool operator==(const MovePageEarlier&, const MovePageEarlier&) = default;
};
struct MovePageLater {
  static constexpr std::string_view kind_name = "MovePageLater";
  friend bool operator==(const MovePageLater&, const MovePageLater&) = default;
};
struct DeletePage {
  static constexpr std::string_view kind_name = "DeletePage";
  friend bool operator==(const DeletePage&, const DeletePage&) = default;
};
struct RotatePage {
  static constexpr std::string_view kind_name = "RotatePage";
  friend bool operator==(const RotatePage&, const RotatePage&) = default;
};
struct ApplyCrop {
  static constexpr std::string_view kind_name = "ApplyCrop";
  friend bool operator==(const ApplyCrop&, const ApplyCrop&) = default;
};
struct RecognizePage {
  static constexpr std::string_view kind_name = "RecognizePage";
  friend bool operator==(const RecognizePage&, const RecognizePage&) = default;
};
struct RecognitionFinished {
  static constexpr std::string_view kind_name = "RecognitionFinished";
  platform::SharedBytes page;                 // the page's encoded_image handle
  platform::Result<RecognitionText> outcome;  // error: the failure text
  // The words read with their boxes, kept for the compact PDF.
  std::shared_ptr<const PageWords> words{};
  friend bool operator==(const RecognitionFinished&, const RecognitionFinished&) = default;
};
// A feeder batch: its pages arrive one by one while the feeder runs.
struct ScanPageArrived {
  static constexpr std::string_view kind_name = "ScanPageArrived";
  ScanBatchId batch;  // the batch that read it
  ScannedPage page;
  friend bool operator==(const ScanPageArrived&, const ScanPageArrived&) = default;
};
struct ScanProgress {
  static constexpr std::string_view kind_name = "ScanProgress";
  ScanBatchId batch;
  std::uint32_t page = 1;               // counted from 1 within the batch
  std::optional<std::uint8_t> percent;  // when the scanner tells
  friend bool operator==(const ScanProgress&, const ScanProgress&) = default;
};
struct StopScanning {
  static constexpr std::string_view kind_name = "StopScanning";
  friend bool operator==(const StopScanning&, const StopScanning&) = default;
};
struct ScanBatchFinished {
  static constexpr std::string_view kind_name = "ScanBatchFinished";
  ScanBatchId batch;
  devices::ScanBatchOutcome outcome;
  // One per page read, in order: true for a page left out as blank.
  std::vector<bool> blank_pages;
  friend bool operator==(const ScanBatchFinished&, const ScanBatchFinished&) = default;
};
// The print service changed by itself (the watcher's worker sends it).
struct ServiceChanged {
  static constexpr std::string_view kind_name = "ServiceChanged";
  devices::ChangeNotice notice;
  friend bool operator==(const ServiceChanged&, const ServiceChanged&) = default;
};
// A refresh made because of such a change has read the lists.
struct QuietRefreshFinished {
  static constexpr std::string_view kind_name = "QuietRefreshFinished";
  Snapshot snapshot;
  friend bool operator==(const QuietRefreshFinished&, const QuietRefreshFinished&) = default;
};
struct AskDiscardScannedDocument {
  static constexpr std::string_view kind_name = "AskDiscardScannedDocument";
  friend bool operator==(const AskDiscardScannedDocument&,
                         const AskDiscardScannedDocument&) = default;
};
struct DiscardScannedDocument {
  static constexpr std::string_view kind_name = "DiscardScannedDocument";
  friend bool operator==(const DiscardScannedDocument&, const DiscardScannedDocument&) = default;
};
struct KeepScannedDocument {
  static constexpr std::string_view kind_name = "KeepScannedDocument";
  friend bool operator==(const KeepScannedDocument&, const KeepScannedDocument&) = default;
};
// The scanned document was written: the pages written leave the document
// (pages scanned or edited since the save began stay).
struct ScannedDocumentSaved {
  static constexpr std::string_view kind_name = "ScannedDocumentSaved";
  Notice notice;
  std::vector<platform::SharedBytes> pages;  // the saved pages' encoded_image handles
  friend bool operator==(const ScannedDocumentSaved&, const ScannedDocumentSaved&) = default;
};
// The PNG of an edited page could not be made.
struct PageEncodingFailed {
  static constexpr std::string_view kind_name = "PageEncodingFailed";
  platform::SharedBytes page;  // the page's encoded_image handle
  friend bool operator==(const PageEncodingFailed&, const PageEncodingFailed&) = default;
};
// What the chosen printer offers was read; nothing when it could not be.
struct PrinterCapabilitiesRead {
  static constexpr std::string_view kind_name = "PrinterCapabilitiesRead";
  std::string queue;
  std::optional<devices::PrinterCapabilities> capabilities;
  friend bool operator==(const PrinterCapabilitiesRead&, const PrinterCapabilitiesRead&) = default;
};
// A choice in one of the print view's controls for the printer's own
// options ("paper", "orientation", "color" or "quality"), with the value that
// control offered.
struct ChoosePrintOption {
  static constexpr std::string_view kind_name = "ChoosePrintOption";
  std::string option;
  std::string value;
  friend bool operator==(const ChoosePrintOption&, const ChoosePrintOption&) = default;
};
// Two-sided on a one-sided feeder, after the fronts: scan the backs, or keep
// the fronts alone.
struct ScanBacks {
  static constexpr std::string_view kind_name = "ScanBacks";
  friend bool operator==(const ScanBacks&, const ScanBacks&) = default;
};
struct FinishWithoutBacks {
  static constexpr std::string_view kind_name = "FinishWithoutBacks";
  friend bool operator==(const FinishWithoutBacks&, const FinishWithoutBacks&) = default;
};
// One page from the flatbed was blank and "Skip blank pages" left it out.
struct BlankPageSkipped {
  static constexpr std::string_view kind_name = "BlankPageSkipped";
  friend bool operator==(const BlankPageSkipped&, const BlankPageSkipped&) = default;
};
// The print view's page range field, as the user left it.
struct EditPageRange {
  static constexpr std::string_view kind_name = "EditPageRange";
  std::string text;
  friend bool operator==(const EditPageRange&, const EditPageRange&) = default;
};
// The pixels of the page that came up for review, decoded from its file off
// the UI thread (scan/document.hpp).
struct PagePixelsDecoded {
  static constexpr std::string_view kind_name = "PagePixelsDecoded";
  platform::SharedBytes page;  // the page's encoded_image handle
  // The RGBA pixels, or why the file could not be read.
  platform::Result<platform::SharedBytes> pixels;
  friend bool operator==(const PagePixelsDecoded&, const PagePixelsDecoded&) = default;
};
}  // namespace msg

using Message = std::variant<
    msg::Refresh, msg::ReturnToDashboard, msg::OpenQueue, msg::OpenHistory, msg::OpenDiagnostics,
    msg::DiscoverPrinters, msg::DiscoveryFinished, msg::AddPrinter, msg::OpenPrinter,
    msg::SetDefaultPrinter, msg::SetPrinterEnabled, msg::AskCancelJob, msg::CancelJob,
    msg::RetryJob, msg::OperationFinished, msg::PrintDocument, msg::ChoosePrinter, msg::SubmitPrint,
    msg::CancelPrint, msg::OpenScan, msg::SelectScanner, msg::StartScan, msg::ScanFinished,
    msg::SaveScannedPage, msg::SaveScannedDocument, msg::CopyRecognizedText, msg::ScanAnotherPage,
    msg::PreviousPage, msg::NextPage, msg::MovePageEarlier, msg::MovePageLater, msg::DeletePage,
    msg::RotatePage, msg::ApplyCrop, msg::RecognizePage, msg::RecognitionFinished,
    msg::ScanPageArrived, msg::ScanProgress, msg::StopScanning, msg::ScanBatchFinished,
    msg::ServiceChanged, msg::QuietRefreshFinished, msg::AskDiscardScannedDocument,
    msg::DiscardScannedDocument, msg::KeepScannedDocument, msg::ScannedDocumentSaved,
    msg::PageEncodingFailed, msg::PrinterCapabilitiesRead, msg::ChoosePrintOption,
    msg::BlankPageSkipped, msg::ScanBacks, msg::FinishWithoutBacks, msg::EditPageRange,
    msg::PagePixelsDecoded>;

using MessageSender = platform::Sender<Message>;
using MessageReceiver = platform::Receiver<Message>;

// The kind's name, e.g. "SetPrinterEnabled", for logs and test failures;
// each kind carries its own as `kind_name`.
const char* message_kind_name(const Message& message);

}  // namespace app
