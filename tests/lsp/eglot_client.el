;;; eglot_client.el --- Emacs' eglot against quillmark-lsp  -*- lexical-binding: t -*-
;; Set up by the README's recipe (the init file): a range inside the nested block formatted,
;; the whole buffer formatted, and the diagnostic of a page without its End If; each
;; buffer's bytes, written out, held against quillmark-cli's result. Run as:
;;   emacs -q --batch -l RECIPE -l eglot_client.el
;; (-q, not -Q: the site files make Debian's elpa packages known), quillmark-lsp on the
;; PATH, with QUILLMARK_CLI and WORK (a folder with orders.asp and unmatched.asp).
(require 'package)
(package-initialize)
(require 'eglot)
(require 'flymake)

(defvar quillmark-failures 0)
(defun quillmark-check (ok what)
  (unless ok
    (message "FAILED: %s" what)
    (setq quillmark-failures (1+ quillmark-failures))))

(defconst quillmark-work (getenv "WORK"))
(defconst quillmark-cli (getenv "QUILLMARK_CLI"))
(setq eglot-sync-connect t)

(defun quillmark-bytes (file)
  (with-temp-buffer
    (set-buffer-multibyte nil)
    (insert-file-contents-literally file)
    (buffer-string)))

(defun quillmark-cli-result (file &rest options)
  "quillmark-cli's result for FILE, as an editor's formatter runs it, with OPTIONS, in the
unit the buffers ask for (two blanks), which the command line would otherwise read off the
text."
  (with-temp-buffer
    (set-buffer-multibyte nil)
    (let ((coding-system-for-read 'binary) (coding-system-for-write 'binary))
      (apply #'call-process quillmark-cli file t nil "--structured" "--html" "--no-banner"
             "--eol" "keep" "--no-config" "--unit" "space2" options))
    (buffer-string)))

(defun quillmark-lines (bytes)
  (split-string bytes "\r\n"))

(defun quillmark-open (name)
  "The buffer of NAME, once the recipe's eglot-ensure has connected it."
  (let ((buffer (find-file-noselect (expand-file-name name quillmark-work))))
    (with-current-buffer buffer
      (setq-local indent-tabs-mode nil tab-width 2)
      ;; eglot-ensure connects after the command that visited the file.
      (run-hooks 'post-command-hook)
      (quillmark-check (eglot-current-server) (format "%s: eglot connected" name)))
    buffer))

(defun quillmark-save-as (buffer name)
  (with-current-buffer buffer
    (let ((file (expand-file-name name quillmark-work)))
      (write-region nil nil file nil 'silent)
      (quillmark-bytes file))))

(defun quillmark-wait (predicate)
  (let ((until (+ (float-time) 10)))
    (while (and (not (funcall predicate)) (< (float-time) until))
      (accept-process-output nil 0.05))
    (funcall predicate)))

(let* ((orders (expand-file-name "orders.asp" quillmark-work))
       (kept (quillmark-lines (quillmark-bytes orders)))
       (buffer (quillmark-open "orders.asp")))
  (with-current-buffer buffer
    (quillmark-check (derived-mode-p 'html-mode) "orders.asp is in html-mode")
    (quillmark-check (eq (coding-system-eol-type buffer-file-coding-system) 1)
                     "orders.asp is read with its CR LF breaks")
    ;; Lines 11 to 13: the two Response.Write lines and the Else between them.
    (goto-char (point-min))
    (forward-line 10)
    (let ((start (point)))
      (forward-line 2)
      (eglot-format start (line-end-position))))
  (let* ((ranged-bytes (quillmark-save-as buffer "ranged.asp"))
         (ranged (quillmark-lines ranged-bytes)))
    (quillmark-check (equal ranged-bytes (quillmark-cli-result orders "--lines" "11:13"))
                     "range formatting gives the command line's result with --lines 11:13")
    (quillmark-check (= (length ranged) (length kept)) "range formatting keeps the lines")
    (quillmark-check (string-prefix-p "        Response" (nth 10 ranged))
                     "the range keeps the depth of its context"))
  (let ((before (expand-file-name "ranged.asp" quillmark-work)))
    (with-current-buffer buffer (eglot-format-buffer))
    (quillmark-check (equal (quillmark-save-as buffer "formatted.asp")
                            (quillmark-cli-result before))
                     "whole-buffer formatting gives the command line's result")))

;; An include file, which Emacs would not open in html-mode without the recipe.
(rename-file (expand-file-name "unmatched.asp" quillmark-work)
             (expand-file-name "unmatched.inc" quillmark-work))
(let ((buffer (quillmark-open "unmatched.inc")))
  (with-current-buffer buffer
    (flymake-start)
    (quillmark-check (quillmark-wait (lambda () (flymake-diagnostics)))
                     "a diagnostic came for unmatched.inc")
    (let ((diagnostics (flymake-diagnostics)))
      (quillmark-check (= (length diagnostics) 1)
                       (format "one diagnostic, got %d" (length diagnostics)))
      (when diagnostics
        (let ((diagnostic (car diagnostics)))
          (quillmark-check (string-match-p "'If' has no 'End If'"
                                           (flymake-diagnostic-text diagnostic))
                           (flymake-diagnostic-text diagnostic))
          (quillmark-check (= (line-number-at-pos (flymake-diagnostic-beg diagnostic)) 10)
                           "the diagnostic stands on the If's line")
          (quillmark-check (eq (flymake-diagnostic-type diagnostic) 'eglot-warning)
                           (format "a warning: %S" (flymake-diagnostic-type diagnostic))))))
    ;; The README's list of the warnings.
    (flymake-show-buffer-diagnostics)
    (let ((listing (get-buffer (flymake--diagnostics-buffer-name))))
      (quillmark-check listing "flymake-show-buffer-diagnostics made its list")
      (when listing
        (with-current-buffer listing
          (revert-buffer)
          (quillmark-check (string-match-p "has no 'End If'" (buffer-string))
                           (format "the list shows the warning: %S" (buffer-string))))))
    (goto-char (point-min))
    (flymake-goto-next-error)
    (quillmark-check (= (line-number-at-pos) 10) "flymake-goto-next-error goes to the If")
    ;; Typing the End If back clears it.
    (goto-char (point-min))
    (forward-line 13)
    (insert "End If\n")
    (eglot--signal-textDocument/didChange)
    (quillmark-check (quillmark-wait (lambda () (null (flymake-diagnostics))))
                     "the diagnostic went when End If was typed")
    (quillmark-check (equal (quillmark-save-as buffer "typed.asp")
                            (quillmark-bytes (expand-file-name "orders.asp" quillmark-work)))
                     "the typed page is orders.asp")))

(kill-emacs (if (> quillmark-failures 0) 1 0))
